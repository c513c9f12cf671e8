// The widget family of internal calls through real C# scripts: fields set and read back and seen
// on the components, the image and font setters with good and bad paths, button, checkbox and
// slider states, the graphics settings, and every entity call on bad ids and on an entity
// without the components.
#include <epoxy/gl.h>
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "assets/AssetManager.h"
#include "components/CameraComponent.h"
#include "components/SpriteComponent.h"
#include "components/TrailRendererComponent.h"
#include "components/UIButtonComponent.h"
#include "components/UICheckboxComponent.h"
#include "components/UIImageComponent.h"
#include "components/UISliderComponent.h"
#include "components/UISliderThumbComponent.h"
#include "components/UITextComponent.h"
#include "components/UITransformComponent.h"
#include "gameplay/UISliderSystem.h"
#include "gameplay/UITransformSystem.h"
#include "rendering/FBOManager.h"
#include "rendering/RendererSystem.h"
#include "rendering/UITextRenderSystem.h"
#include "scripting/InternalCalls.h"

namespace {

using namespace BK::Component;
using ::testing::HasSubstr;
using ::testing::Not;

// One behaviour serves the whole suite: a test picks a method by name through Run and reads the
// lines it logged through Calls. F formats with the invariant culture, so a decimal comma in the
// machine's locale can't change the expected strings, and S turns a null string into the word
// null. The log lines are compared whole and in order, so adding an L call or moving one means
// changing the matching list in the test.
const char* const Scripts = R"(using System;
using System.Globalization;

namespace BK
{
    public class Widgets : BraskBehaviour
    {
        static string F(float f) { return f.ToString("R", CultureInfo.InvariantCulture); }
        static string V(Vector3 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }
        static string C(Color c) { return F(c.r) + " " + F(c.g) + " " + F(c.b) + " " + F(c.a); }
        static string S(string s) { return s == null ? "null" : s; }
        static void L(string name, object value) { Log.Add(name + " " + value); }

        void RoundTrip()
        {
            int e = entity;
            UITransform.SetPosition(e, new Vector3(1.5f, -2, 30)); L("UITransform.Position", V(UITransform.GetPosition(e)));
            UITransform.SetScale(e, new Vector3(2, 3, 4)); L("UITransform.Scale", V(UITransform.GetScale(e)));
            UITransform.SetRotation(e, 45.5f); L("UITransform.Rotation", F(UITransform.GetRotation(e)));
            UITransform.SetLayer(e, -7); L("UITransform.Layer", UITransform.GetLayer(e));
            UIImage.SetTint(e, new Color(0.1f, 0.2f, 0.3f, 0.4f)); L("UIImage.Tint", C(UIImage.GetTint(e)));
            UIImage.SetXFrames(e, 4); L("UIImage.XFrames", UIImage.GetXFrames(e));
            UIImage.SetYFrames(e, 3); L("UIImage.YFrames", UIImage.GetYFrames(e));
            UIImage.SetCurrentFrame(e, 5); L("UIImage.CurrentFrame", UIImage.GetCurrentFrame(e));
            UIImage.SetStartFrame(e, 2); L("UIImage.StartFrame", UIImage.GetStartFrame(e));
            UIImage.SetEndFrame(e, 9); L("UIImage.EndFrame", UIImage.GetEndFrame(e));
            UIImage.SetSecondsPerFrame(e, 0.25f); L("UIImage.SecondsPerFrame", F(UIImage.GetSecondsPerFrame(e)));
            Camera.SetFOV(e, 55.5f); L("Camera.FOV", F(Camera.GetFOV(e)));
            Sprite.SetLocalOffset(e, new Vector3(0.5f, 1, -1)); L("Sprite.LocalOffset", V(Sprite.GetLocalOffset(e)));
            Sprite.SetLocalScale(e, new Vector3(2, 2, 0.5f)); L("Sprite.LocalScale", V(Sprite.GetLocalScale(e)));
            Sprite.SetColor(e, new Color(1, 0.5f, 0.25f, 0.75f)); L("Sprite.Color", C(Sprite.GetColor(e)));
            Sprite.SetFixedSize(e, true); L("Sprite.FixedSize", Sprite.GetFixedSize(e));
            Sprite.SetXFrames(e, 6); L("Sprite.XFrames", Sprite.GetXFrames(e));
            Sprite.SetYFrames(e, 2); L("Sprite.YFrames", Sprite.GetYFrames(e));
            Sprite.SetStartFrame(e, 1); L("Sprite.StartFrame", Sprite.GetStartFrame(e));
            Sprite.SetEndFrame(e, 11); L("Sprite.EndFrame", Sprite.GetEndFrame(e));
            Sprite.SetCurrentFrame(e, 7); L("Sprite.CurrentFrame", Sprite.GetCurrentFrame(e));
            Sprite.SetSecondsPerFrame(e, 0.05f); L("Sprite.SecondsPerFrame", F(Sprite.GetSecondsPerFrame(e)));
            Sprite.SetLayer(e, 3); L("Sprite.Layer", Sprite.GetLayer(e));
            Sprite.SetAdditiveBlend(e, true); L("Sprite.AdditiveBlend", Sprite.GetAdditiveBlend(e));
            TrailRenderer.SetMaxLength(e, 12.5f); L("TrailRenderer.MaxLength", F(TrailRenderer.GetMaxLength(e)));
            TrailRenderer.SetMinSegmentDistance(e, 0.25f); L("TrailRenderer.MinSegmentDistance", F(TrailRenderer.GetMinSegmentDistance(e)));
            TrailRenderer.SetMinWidth(e, 0.5f); L("TrailRenderer.MinWidth", F(TrailRenderer.GetMinWidth(e)));
            TrailRenderer.SetMaxWidth(e, 2); L("TrailRenderer.MaxWidth", F(TrailRenderer.GetMaxWidth(e)));
            TrailRenderer.SetMinColor(e, new Color(0, 0, 1, 0.5f)); L("TrailRenderer.MinColor", C(TrailRenderer.GetMinColor(e)));
            TrailRenderer.SetMaxColor(e, new Color(1, 0, 0, 1)); L("TrailRenderer.MaxColor", C(TrailRenderer.GetMaxColor(e)));
            // Switched back: the bools really cross both ways.
            Sprite.SetFixedSize(e, false); L("Sprite.FixedSize", Sprite.GetFixedSize(e));
        }

        // Every call of the family that takes an entity; the getters' results are logged.
        void AllCalls(int e)
        {
            UITransform.SetPosition(e, new Vector3(1, 1, 1)); UITransform.SetScale(e, new Vector3(1, 1, 1));
            UITransform.SetRotation(e, 1); UITransform.SetLayer(e, 1);
            L("UITransform", V(UITransform.GetPosition(e)) + " " + V(UITransform.GetScale(e)) + " " +
                F(UITransform.GetRotation(e)) + " " + UITransform.GetLayer(e));
            UIImage.SetImage(e, "Resources\\Textures\\ui_button_idle.png");
            UIImage.SetTint(e, new Color(1, 1, 1, 1)); UIImage.SetXFrames(e, 1); UIImage.SetYFrames(e, 1);
            UIImage.SetCurrentFrame(e, 1); UIImage.SetStartFrame(e, 1); UIImage.SetEndFrame(e, 1);
            UIImage.SetSecondsPerFrame(e, 1);
            L("UIImage", C(UIImage.GetTint(e)) + " " + UIImage.GetXFrames(e) + " " + UIImage.GetYFrames(e) + " " +
                UIImage.GetCurrentFrame(e) + " " + UIImage.GetStartFrame(e) + " " + UIImage.GetEndFrame(e) + " " +
                F(UIImage.GetSecondsPerFrame(e)));
            UIButton.SetClicked(e); UIButton.SetIdle(e); UIButton.SetHovering(e); UIButton.SetReleased(e);
            UIButton.SetIdleSprite(e, "Resources\\Textures\\ui_button_idle.png");
            UIButton.SetHoverSprite(e, "Resources\\Textures\\ui_button_idle.png");
            UIButton.SetClickedSprite(e, "Resources\\Textures\\ui_button_idle.png");
            L("UIButton", UIButton.IsClicked(e) + " " + UIButton.IsIdle(e) + " " + UIButton.IsHovering(e) + " " +
                UIButton.IsReleased(e) + " " + S(UIButton.GetIdleSprite(e)) + " " + S(UIButton.GetHoverSprite(e)) + " " +
                S(UIButton.GetClickedSprite(e)));
            UIText.SetText(e, "x"); UIText.SetFont(e, "DejaVuSans"); UIText.SetColor(e, new Color(1, 1, 1, 1));
            UIText.SetOutlineColor(e, new Color(1, 1, 1, 1)); UIText.SetAlpha(e, 1);
            UICheckbox.SetChecked(e, true); L("UICheckbox", UICheckbox.GetChecked(e));
            UISlider.SetPercent(e, 1); L("UISlider", F(UISlider.GetPercent(e)));
            Camera.SetFOV(e, 1); L("Camera", F(Camera.GetFOV(e)));
            Sprite.SetSprite(e, "Resources\\Textures\\ui_button_idle.png");
            Sprite.SetLocalOffset(e, new Vector3(1, 1, 1)); Sprite.SetLocalScale(e, new Vector3(1, 1, 1));
            Sprite.SetColor(e, new Color(1, 1, 1, 1)); Sprite.SetFixedSize(e, true); Sprite.SetXFrames(e, 1);
            Sprite.SetYFrames(e, 1); Sprite.SetStartFrame(e, 1); Sprite.SetEndFrame(e, 1); Sprite.SetCurrentFrame(e, 1);
            Sprite.SetSecondsPerFrame(e, 1); Sprite.SetLayer(e, 1); Sprite.SetAdditiveBlend(e, true);
            L("Sprite", V(Sprite.GetLocalOffset(e)) + " " + V(Sprite.GetLocalScale(e)) + " " + C(Sprite.GetColor(e)) + " " +
                Sprite.GetFixedSize(e) + " " + Sprite.GetXFrames(e) + " " + Sprite.GetYFrames(e) + " " +
                Sprite.GetStartFrame(e) + " " + Sprite.GetEndFrame(e) + " " + Sprite.GetCurrentFrame(e) + " " +
                F(Sprite.GetSecondsPerFrame(e)) + " " + Sprite.GetLayer(e) + " " + Sprite.GetAdditiveBlend(e) + " " +
                Sprite.GetWidth(e) + " " + Sprite.GetHeight(e));
            TrailRenderer.SetMaxLength(e, 1); TrailRenderer.SetMinSegmentDistance(e, 1); TrailRenderer.SetMinWidth(e, 1);
            TrailRenderer.SetMaxWidth(e, 1); TrailRenderer.SetMinColor(e, new Color(1, 1, 1, 1));
            TrailRenderer.SetMaxColor(e, new Color(1, 1, 1, 1));
            L("TrailRenderer", F(TrailRenderer.GetMaxLength(e)) + " " + F(TrailRenderer.GetMinSegmentDistance(e)) + " " +
                F(TrailRenderer.GetMinWidth(e)) + " " + F(TrailRenderer.GetMaxWidth(e)) + " " +
                C(TrailRenderer.GetMinColor(e)) + " " + C(TrailRenderer.GetMaxColor(e)));
        }

        void OnOwnEntity() { AllCalls(entity); }
        void OnBadIds() { AllCalls(-1); AllCalls(99999); }

        void Images()
        {
            int e = entity;
            Sprite.SetSprite(e, "Resources\\Textures\\ui_button_idle.png");
            Sprite.SetXFrames(e, 4);
            L("sprite", Sprite.GetWidth(e) + " " + Sprite.GetHeight(e));
            Sprite.SetSprite(e, "Resources\\Textures\\missing.png");
            L("missing", Sprite.GetWidth(e) + " " + Sprite.GetHeight(e));
            Sprite.SetSprite(e, null);
            L("null", Sprite.GetWidth(e) + " " + Sprite.GetHeight(e));
            Sprite.SetSprite(e, "Resources\\Textures\\ui_checkbox_checked.png");
            L("checkbox", Sprite.GetWidth(e) + " " + Sprite.GetHeight(e));

            UIImage.SetImage(e, "Resources\\Textures\\ui_button_hover.png");
            UIImage.SetImage(e, "Resources\\Textures\\missing.png");
            UIImage.SetImage(e, null);

            UIButton.SetIdleSprite(e, "Resources\\Textures\\copy.dds");
            L("idle", UIButton.GetIdleSprite(e));
            UIButton.SetHoverSprite(e, "Resources\\Textures\\ui_button_hover.png");
            UIButton.SetHoverSprite(e, "Resources\\Textures\\nothing.png");
            L("hover", UIButton.GetHoverSprite(e));
            UIButton.SetClickedSprite(e, "Resources\\Textures\\ui_button_clicked.png");
            UIButton.SetClickedSprite(e, null);
            L("clicked", UIButton.GetClickedSprite(e));
        }

        static string States(int e)
        {
            return (UIButton.IsIdle(e) ? "I" : "-") + (UIButton.IsHovering(e) ? "H" : "-") +
                   (UIButton.IsClicked(e) ? "C" : "-") + (UIButton.IsReleased(e) ? "R" : "-");
        }
        void Idle() { UIButton.SetIdle(entity); Log.Add(States(entity)); }
        void Hovering() { UIButton.SetHovering(entity); Log.Add(States(entity)); }
        void Clicked() { UIButton.SetClicked(entity); Log.Add(States(entity)); }
        void Released() { UIButton.SetReleased(entity); Log.Add(States(entity)); }

        void Check() { UICheckbox.SetChecked(entity, true); Log.Add(UICheckbox.GetChecked(entity)); }
        void Uncheck() { UICheckbox.SetChecked(entity, false); Log.Add(UICheckbox.GetChecked(entity)); }

        void Percents()
        {
            foreach (float p in new float[] { 2, -0.5f, 0.25f, float.NaN, 1, 0.75f })
            {
                UISlider.SetPercent(entity, p);
                Log.Add(F(UISlider.GetPercent(entity)));
            }
        }

        void SliderPastTheEnd() { UISlider.SetPercent(entity, 2); }
        void SliderQuarter() { UISlider.SetPercent(entity, 0.25f); }

        void Texts()
        {
            UIText.SetText(entity, "Hello");
            UIText.SetText(entity, null);
            UIText.SetColor(entity, new Color(0.2f, 0.4f, 0.6f, 0.8f));
            UIText.SetOutlineColor(entity, new Color(0.9f, 0.7f, 0.5f, 0.3f));
        }
        void AlphaAbove() { UIText.SetAlpha(entity, 1.5f); }
        void AlphaBelow() { UIText.SetAlpha(entity, -0.2f); }
        void AlphaNaN() { UIText.SetAlpha(entity, float.NaN); }
        void AlphaHalf() { UIText.SetAlpha(entity, 0.5f); }
        void FontByName() { UIText.SetFont(entity, "DejaVuSans"); }
        void FontMissing() { UIText.SetFont(entity, "NoSuchFont"); }
        void FontNull() { UIText.SetFont(entity, null); }

        void BloomOff() { GraphicsSettings.SetBloomActive(false); }
        void BloomOn() { GraphicsSettings.SetBloomActive(true); GraphicsSettings.SetBloomSamples(4); }

        void Settings()
        {
            GraphicsSettings.SetSkyboxRotation(123.5f); L("SkyboxRotation", F(GraphicsSettings.GetSkyboxRotation()));
            GraphicsSettings.SetSkyboxGamma(2.25f); L("SkyboxGamma", F(GraphicsSettings.GetSkyboxGamma()));
            GraphicsSettings.SetSaturationScale(0.5f); L("SaturationScale", F(GraphicsSettings.GetSaturationScale()));
            GraphicsSettings.SetBloomActive(false); L("BloomActive", GraphicsSettings.GetBloomActive());
            GraphicsSettings.SetBloomSamples(0); L("BloomSamples", GraphicsSettings.GetBloomSamples());
            GraphicsSettings.SetBloomSamples(-3); L("BloomSamples", GraphicsSettings.GetBloomSamples());
            GraphicsSettings.SetBloomOffsetSize(10.25f); L("BloomOffsetSize", F(GraphicsSettings.GetBloomOffsetSize()));
        }
    }
}
)";

// The doubled backslashes are C++ escapes here and C# escapes inside the raw string above, so both
// sides end up with the same path text and can be compared directly.
constexpr const char* Idle = "Resources\\Textures\\ui_button_idle.png";
constexpr const char* Hover = "Resources\\Textures\\ui_button_hover.png";
constexpr const char* Clicked = "Resources\\Textures\\ui_button_clicked.png";
// This image is 48 by 48 while the idle button image is 256 by 72, so the logged size tells which
// of the two a sprite holds.
constexpr const char* Checked = "Resources\\Textures\\ui_checkbox_checked.png";

// The engine is started once for the suite, so its settings carry over from test to test. Tests
// therefore add their own entities and set whatever global state they depend on.
class WidgetCalls : public ScriptTest::ScriptFixture {
protected:
    static void SetUpTestSuite() { StartEngine(Scripts); }
    static void TearDownTestSuite() { StopEngine(); }

    // A scripted entity with every component the family reaches.
    static BKCS::Entity AddWidget() {
        // The components are added with their default values, and tests rely on some of those: a
        // layer of 0, for example, is how the bad-id test sees that nothing was written.
        const BKCS::Entity entity = AddScripted("Widget", {"Widgets"});
        World().AddComponent(entity, UITransformComponent{});
        World().AddComponent(entity, UIImageComponent{});
        World().AddComponent(entity, UIButtonComponent{});
        World().AddComponent(entity, UITextComponent{});
        World().AddComponent(entity, UICheckboxComponent{});
        World().AddComponent(entity, UISliderComponent{});
        World().AddComponent(entity, CameraComponent{});
        World().AddComponent(entity, SpriteComponent{});
        World().AddComponent(entity, TrailRendererComponent{});
        return entity;
    }

    // Hands out a reference to the component in the world, so a test can prepare fields through it
    // and see what a script writes later without fetching it again.
    template <class T>
    static T& Get(BKCS::Entity entity) {
        return World().GetComponent<T>(entity);
    }

    // Tests compare this pointer with the one in a component, which relies on the asset manager
    // giving back the same sprite for the same path.
    static BK::Asset::Sprite* Loaded(const char* path) { return Engine().assetManager->GetSprite(path); }
};

// The middle pixel of a framebuffer, RGBA.
std::vector<int> MiddlePixel(const BK::Framebuffer<1>& framebuffer) {
    // Only the read target is bound, so the draw framebuffer stays as the caller left it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.fbo);
    // The read buffer is state of the bound framebuffer, so it has to be chosen after the bind.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Zeroed so that a failed read yields 0, 0, 0, 0 and not leftover stack bytes.
    unsigned char pixel[4] = {};
    // Reading as unsigned bytes maps 0.0 to 1.0 onto 0 to 255; 0.8, for instance, becomes 204.
    glReadPixels(framebuffer.width / 2, framebuffer.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Widened to int so that a failed comparison prints numbers and not characters.
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Clears colour and depth together. The clear colour stays changed in the GL context afterwards,
// and framebuffer 0 is left bound.
void Fill(BK::Framebuffer<1>& framebuffer, float r, float g, float b, float a) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.fbo);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// EXPECT_FLOAT_EQ allows a few units in the last place, enough for a channel that is computed on
// the way and not just copied.
void ExpectColor(const BK::Color& color, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(color.red, r);
    EXPECT_FLOAT_EQ(color.green, g);
    EXPECT_FLOAT_EQ(color.blue, b);
    EXPECT_FLOAT_EQ(color.alpha, a);
}

// Checks each field twice: through the script's getter, then on the component. A setter and getter
// that shared the same wrong field would agree with each other, and only the second half would
// show it.
TEST_F(WidgetCalls, FieldsReadBackWhatScriptsSetAndLandOnTheComponents) {
    const BKCS::Entity entity = AddWidget();
    ASSERT_TRUE(Run(entity, "Widgets", "RoundTrip"));
    // In the order of RoundTrip's calls. Sprite.FixedSize appears twice, True and then False at
    // the end, so a getter that returned a constant would fail on one of them.
    const std::vector<std::string> expected = {
        "UITransform.Position 1.5 -2 30",
        "UITransform.Scale 2 3 4",
        "UITransform.Rotation 45.5",
        "UITransform.Layer -7",
        "UIImage.Tint 0.1 0.2 0.3 0.4",
        "UIImage.XFrames 4",
        "UIImage.YFrames 3",
        "UIImage.CurrentFrame 5",
        "UIImage.StartFrame 2",
        "UIImage.EndFrame 9",
        "UIImage.SecondsPerFrame 0.25",
        "Camera.FOV 55.5",
        "Sprite.LocalOffset 0.5 1 -1",
        "Sprite.LocalScale 2 2 0.5",
        "Sprite.Color 1 0.5 0.25 0.75",
        "Sprite.FixedSize True",
        "Sprite.XFrames 6",
        "Sprite.YFrames 2",
        "Sprite.StartFrame 1",
        "Sprite.EndFrame 11",
        "Sprite.CurrentFrame 7",
        "Sprite.SecondsPerFrame 0.05",
        "Sprite.Layer 3",
        "Sprite.AdditiveBlend True",
        "TrailRenderer.MaxLength 12.5",
        "TrailRenderer.MinSegmentDistance 0.25",
        "TrailRenderer.MinWidth 0.5",
        "TrailRenderer.MaxWidth 2",
        "TrailRenderer.MinColor 0 0 1 0.5",
        "TrailRenderer.MaxColor 1 0 0 1",
        "Sprite.FixedSize False",
    };
    EXPECT_EQ(Calls(), expected);

    const auto& transform = Get<UITransformComponent>(entity);
    EXPECT_EQ(transform.position, BK::Math::Vec3(1.5f, -2.0f, 30.0f));
    EXPECT_EQ(transform.scale, BK::Math::Vec3(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(transform.rotation, 45.5f);
    EXPECT_EQ(transform.layer, -7);
    const auto& image = Get<UIImageComponent>(entity);
    ExpectColor(image.tintColor, 0.1f, 0.2f, 0.3f, 0.4f);
    // The values differ from one another, so two swapped frame fields can't pass: 4 and 3 are the
    // frame counts, 5 the current frame, 2 and 9 the start and end.
    EXPECT_EQ(std::vector<int>({image.xFrames, image.yFrames, image.currentFrame, image.startFrame, image.endFrame}),
              std::vector<int>({4, 3, 5, 2, 9}));
    EXPECT_EQ(image.secondsPerFrame, 0.25f);
    EXPECT_EQ(Get<CameraComponent>(entity).fov, 55.5f);
    const auto& sprite = Get<SpriteComponent>(entity);
    EXPECT_EQ(sprite.localOffset, BK::Math::Vec3(0.5f, 1.0f, -1.0f));
    EXPECT_EQ(sprite.localScale, BK::Math::Vec3(2.0f, 2.0f, 0.5f));
    ExpectColor(sprite.color, 1.0f, 0.5f, 0.25f, 0.75f);
    // False is the last value RoundTrip wrote; the True before it is visible only in the log.
    EXPECT_FALSE(sprite.fixedSize);
    EXPECT_TRUE(sprite.additiveBlend);
    // The fields are listed here as x frames, y frames, start, end, current, layer, which isn't
    // the order used for the image above.
    EXPECT_EQ(std::vector<int>({sprite.xFrames, sprite.yFrames, sprite.startFrame, sprite.endFrame, sprite.currentFrame,
                                sprite.layer}),
              std::vector<int>({6, 2, 1, 11, 7, 3}));
    EXPECT_EQ(sprite.secondsPerFrame, 0.05f);
    const auto& trail = Get<TrailRendererComponent>(entity);
    EXPECT_EQ(trail.maxLength, 12.5f);
    // The script calls this MinSegmentDistance; the component field is minDistance.
    EXPECT_EQ(trail.minDistance, 0.25f);
    EXPECT_EQ(trail.minWidth, 0.5f);
    EXPECT_EQ(trail.maxWidth, 2.0f);
    ExpectColor(trail.minColor, 0.0f, 0.0f, 1.0f, 0.5f);
    ExpectColor(trail.maxColor, 1.0f, 0.0f, 0.0f, 1.0f);
}

// The family's entity calls, from the registered table; the component classes whose calls pass
// over a missing component in silence.
std::vector<std::string> EntityCalls() {
    // Built from the registration table and not written out by hand, so a call added to one of
    // these classes is picked up by the message checks without an edit here. The prefixes end in
    // "::" and none begins another, so a name is added at most once although the inner loop
    // doesn't stop at a match. GraphicsSettings is left out because its calls take no entity.
    std::vector<std::string> names;
    for (const BK::Scripting::InternalCall& call : BK::Scripting::InternalCallTable())
        for (const char* prefix :
             {"BK.UITransform::", "BK.UIImage::", "BK.UIButton::", "BK.UIText::", "BK.UICheckbox::", "BK.UISlider::",
              "BK.Camera::", "BK.Sprite::", "BK.TrailRenderer::"})
            if (call.name.starts_with(prefix))
                names.push_back(call.name);
    return names;
}

// This covers only a missing component on a live entity. For an id that isn't alive these four
// classes print a message like the others, as the bad-id test expects.
bool SilentWithoutComponent(const std::string& name) {
    for (const char* prefix : {"BK.UITransform::", "BK.UIText::", "BK.UICheckbox::", "BK.UISlider::"})
        if (name.starts_with(prefix))
            return true;
    return false;
}

// What one AllCalls pass logs when no setter has an effect. The lines follow its L calls, and
// UIText has none because it is only written to. The Sprite line reads as ten zeros for offset,
// scale and colour, False for the fixed size, seven zeros for frames, timing and layer, False for
// the blend, then width and height. AllCalls writes 1 or true before reading, so a zero also shows
// that the write went nowhere.
const std::vector<std::string> NeutralResults = {
    "UITransform 0 0 0 0 0 0 0 0",
    "UIImage 0 0 0 0 0 0 0 0 0 0",
    "UIButton False False False False null null null",
    "UICheckbox False",
    "UISlider 0",
    "Camera 0",
    "Sprite 0 0 0 0 0 0 0 0 0 0 False 0 0 0 0 0 0 0 False 0 0",
    "TrailRenderer 0 0 0 0 0 0 0 0 0 0 0 0",
};

// The entity is alive but carries only the script, so each call gets past the id check and then
// finds no component. What is printed at that point depends on the class.
TEST_F(WidgetCalls, AnEntityWithoutTheComponentsGetsZerosAndDirectCallsSayWhatIsMissing) {
    const std::vector<std::string> names = EntityCalls();
    // Pins the size of the list first: with an empty list the loop below would check nothing and
    // pass. A newly registered entity call changes this number and should be added to AllCalls as
    // well, or its message will be missing.
    ASSERT_EQ(names.size(), 87u);  // the family's calls less the twelve graphics settings
    const BKCS::Entity bare = AddScripted("Bare", {"Widgets"});
    // Printed gathers what is written while the lambda runs, so output from the set-up isn't
    // searched.
    const std::string printed = Printed([&] { EXPECT_TRUE(Run(bare, "Widgets", "OnOwnEntity")); });
    EXPECT_EQ(Calls(), NeutralResults);
    // Joined to a call name this gives, for entity 12, "BK.Sprite::SetSprite: entity 12 has no ".
    // The colon right after the name keeps a longer name with the same beginning from matching.
    const std::string missing = ": entity " + std::to_string(bare) + " has no ";
    for (const std::string& name : names) {
        // A silent call's name must not appear in the output at all, whatever the message might
        // say.
        if (SilentWithoutComponent(name))
            EXPECT_THAT(printed, Not(HasSubstr(name))) << name;
        else
            EXPECT_THAT(printed, HasSubstr(name + missing)) << name;
    }
    // Nothing was added on the way.
    EXPECT_FALSE(World().TryGetComponent<SpriteComponent>(bare).second);
    // The second member of the returned pair says whether the component was found. One silent
    // class and one that prints are sampled.
    EXPECT_FALSE(World().TryGetComponent<UITransformComponent>(bare).second);
}

// The script runs on a live widget that has the components but passes ids that belong to nothing,
// so a call that fell back to the script's own entity would show up on that widget.
TEST_F(WidgetCalls, IdsThatAreNoLiveEntityGetZerosAndAMessageFromEveryCall) {
    const BKCS::Entity entity = AddWidget();
    const std::string printed = Printed([&] { EXPECT_TRUE(Run(entity, "Widgets", "OnBadIds")); });
    std::vector<std::string> expected;
    // OnBadIds runs AllCalls for -1 and then for 99999, so the neutral block is expected twice in
    // a row.
    for (int round = 0; round < 2; ++round)
        expected.insert(expected.end(), NeutralResults.begin(), NeutralResults.end());
    EXPECT_EQ(Calls(), expected);
    // Each id is checked against each name separately, so a call that accepted one of the two, say
    // by testing only for negative ids, is reported by name.
    for (const char* id : {"entity -1 is not alive", "entity 99999 is not alive"})
        for (const std::string& name : EntityCalls())
            EXPECT_THAT(printed, HasSubstr(name + ": " + id)) << name;
    // The widget itself was not touched by calls meant for others.
    EXPECT_EQ(Get<UITransformComponent>(entity).layer, 0);
    // AllCalls writes layer 1, so 0 means the write didn't land here.
    EXPECT_EQ(Get<SpriteComponent>(entity).layer, 0);
}

TEST_F(WidgetCalls, ImageSettersLoadByPathAndKeepTheImageWhenAPathDoesNotLoad) {
    // A ".dds" request is copied to ".bkt" and loads by content: a PNG under that name will do.
    std::filesystem::copy_file(root / "Game" / "Resources" / "Textures" / "ui_button_hover.png",
                               root / "Game" / "Resources" / "Textures" / "copy.dds");
    // The copied file has to be in place by now, because the script asks for it as soon as it
    // runs.
    const BKCS::Entity entity = AddWidget();
    // For each setter the script first loads a good image and then tries a path that fails, a
    // null, or both, so there is an earlier image that has to survive. The idle sprite is the
    // exception: it gets only the ".dds" name.
    const std::string printed = Printed([&] { EXPECT_TRUE(Run(entity, "Widgets", "Images")); });
    // The missing and null lines repeat 256 72 because the earlier image stays, and the size
    // changes only with the next good path. Width remains 256 although the script set four x
    // frames, so it is the width of the whole image and not of one frame.
    const std::vector<std::string> expected = {
        "sprite 256 72",
        "missing 256 72",
        "null 256 72",
        "checkbox 48 48",
        "idle Resources\\Textures\\copy.bkt",
        "hover " + std::string(Hover),
        "clicked " + std::string(Clicked),
    };
    EXPECT_EQ(Calls(), expected);
    // One message for each refused path or null in Images. They name the call, so a failure in one
    // setter can't be covered by the same text from another.
    for (const char* message :
         {"BK.Sprite::SetSprite: \"Resources\\Textures\\missing.png\" could not be loaded; the image stays",
          "BK.Sprite::SetSprite: the path is null; the image stays",
          "BK.UIImage::SetImage: \"Resources\\Textures\\missing.png\" could not be loaded; the image stays",
          "BK.UIImage::SetImage: the path is null; the image stays",
          "BK.UIButton::SetHoverSprite: \"Resources\\Textures\\nothing.png\" could not be loaded; the image stays",
          "BK.UIButton::SetClickedSprite: the path is null; the image stays"})
        EXPECT_THAT(printed, HasSubstr(message));

    const auto& sprite = Get<SpriteComponent>(entity);
    // The path and the pointer are checked separately: a refused load must leave both alone, or
    // the component would name one image and show another.
    EXPECT_EQ(sprite.spritePath, Checked);
    EXPECT_EQ(sprite.sprite, Loaded(Checked));
    const auto& image = Get<UIImageComponent>(entity);
    EXPECT_EQ(image.imagePath, Hover);
    EXPECT_EQ(image.sprite, Loaded(Hover));
    const auto& button = Get<UIButtonComponent>(entity);
    // The component keeps the path as requested, while the loaded sprite carries the ".bkt" name.
    // The getter reports the sprite's path, which is why the log above says copy.bkt.
    EXPECT_EQ(button.idleSpritePath, "Resources\\Textures\\copy.dds");
    EXPECT_EQ(button.idleSprite->path, "Resources\\Textures\\copy.bkt");
    EXPECT_EQ(button.hoverSpritePath, Hover);
    EXPECT_EQ(button.hoverSprite, Loaded(Hover));
    EXPECT_EQ(button.clickedSpritePath, Clicked);
    EXPECT_EQ(button.clickedSprite, Loaded(Clicked));
    // The sprite setters leave the shown image to the next state change.
    EXPECT_EQ(image.sprite, Loaded(Hover));
}

// Each state setter has two effects: the button's state number changes and the matching sprite
// goes to the UIImageComponent on the same entity.
TEST_F(WidgetCalls, ButtonStateSettersShowTheirSpriteAndReadBack) {
    const BKCS::Entity entity = AddWidget();
    auto& button = Get<UIButtonComponent>(entity);
    // The sprites are assigned directly, so this test doesn't depend on the path setters.
    button.idleSprite = Loaded(Idle);
    button.hoverSprite = Loaded(Hover);
    button.clickedSprite = Loaded(Clicked);
    // The states string has one place each for idle, hovering, clicked and released, so "--C-"
    // means clicked and nothing else. The order of the cases matters: Released and Hovering both
    // show the hover sprite, and with Idle between them each case has to change the image from the
    // one before.
    const struct {
        const char* method;
        const char* states;
        int state;
        const char* shown;
    } cases[] = {
        {"Clicked", "--C-", 2, Clicked},
        {"Released", "---R", 3, Hover},  // released has no sprite of its own
        {"Idle", "I---", 0, Idle},
        {"Hovering", "-H--", 1, Hover},
    };
    // The cases run on one entity, each starting from the state the last one left.
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(entity, "Widgets", c.method)) << c.method;
        // A single expected line also means that lines from earlier cases are no longer in the
        // log.
        EXPECT_EQ(Calls(), std::vector<std::string>{c.states}) << c.method;
        EXPECT_EQ(Get<UIButtonComponent>(entity).state, c.state) << c.method;
        EXPECT_EQ(Get<UIImageComponent>(entity).sprite, Loaded(c.shown)) << c.method;
    }
}

// Setting the value by script ends in state 2 for checked and 0 for unchecked, whichever state the
// box was in before.
TEST_F(WidgetCalls, SetCheckedDropsTheHoverStateAndAsksForTheSprite) {
    const BKCS::Entity entity = AddWidget();
    // The starts include boxes that already have the requested value: Check from 3 still has to
    // move to 2, and Uncheck from 1 to 0. A setter that returned early on an unchanged value would
    // fail there.
    const struct {
        uint32_t startState;
        const char* method;
        const char* logged;
        uint32_t state;
        bool checked;
    } cases[] = {
        {3, "Check", "True", 2, true},     {1, "Check", "True", 2, true},     {0, "Check", "True", 2, true},
        {3, "Uncheck", "False", 0, false}, {1, "Uncheck", "False", 0, false}, {2, "Uncheck", "False", 0, false},
    };
    for (const auto& c : cases) {
        auto& box = Get<UICheckboxComponent>(entity);
        box.state = c.startState;
        // Keeps the two fields consistent at the start: states 2 and 3 count as checked, 0 and 1
        // as unchecked.
        box.checked = c.startState >= 2;
        // Cleared for each case, so a true afterwards comes from this call and not from the one
        // before.
        box.spriteDirty = false;
        ASSERT_TRUE(Run(entity, "Widgets", c.method));
        EXPECT_EQ(Calls(), std::vector<std::string>{c.logged}) << c.method << " from " << c.startState;
        EXPECT_EQ(box.state, c.state) << c.method << " from " << c.startState;
        EXPECT_EQ(box.checked, c.checked);
        // Expected even when the checked value didn't change, since leaving state 3 or 1 also
        // changes what has to be drawn.
        EXPECT_TRUE(box.spriteDirty);
    }
}

// The script sets 2, -0.5, 0.25, NaN, 1 and 0.75 and reads each back. Values above 1 become 1,
// negative ones become 0, and NaN becomes 0 as well; a clamp made of plain comparisons could let
// NaN through, because comparisons with it are false.
TEST_F(WidgetCalls, SetPercentClampsAndAsksTheSliderToPlaceItsThumb) {
    const BKCS::Entity entity = AddWidget();
    ASSERT_TRUE(Run(entity, "Widgets", "Percents"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"1", "0", "0.25", "0", "1", "0.75"}));
    EXPECT_EQ(Get<UISliderComponent>(entity).percentage, 0.75f);
    // Still raised because this test doesn't step the slider system. The next test shows a step
    // taking it down.
    EXPECT_TRUE(Get<UISliderComponent>(entity).percentageSet);
}

// Follows a percent from the script's call to the thumb's place on the screen, which takes the
// script, the slider system and the layout system in turn.
TEST_F(WidgetCalls, TheThumbMovesToASetPercentAtTheSlidersNextStep) {
    const BKCS::Entity slider = AddScripted("Slider", {"Widgets"});
    World().AddComponent(slider, UITransformComponent{});
    UIImageComponent track;
    track.sprite = Loaded(Idle);  // 256 pixels wide
    World().AddComponent(slider, track);
    World().AddComponent(slider, UISliderComponent{});
    // Made without a script, so its ObjectComponent is added by hand before it is tied to the
    // slider.
    const BKCS::Entity thumb = World().CreateEntity();
    World().AddComponent(thumb, ObjectComponent{});
    World().AddComponent(thumb, UITransformComponent{});
    UIImageComponent knob;
    knob.sprite = Loaded(Checked);
    World().AddComponent(thumb, knob);
    World().AddComponent(thumb, UISliderThumbComponent{});
    World().SetParent(slider, thumb);
    // The widget systems of a playing scene, without the rest of play.
    auto& layout = *Engine().uiTransformSystem;
    auto& sliders = *Engine().uiSliderSystem;
    // Both systems are started only after the entities are complete and tied together.
    layout.OnScenePlay();
    sliders.OnScenePlay();
    // The layout runs on both sides of the slider. The first pass brings the track's screen values
    // up to date, and the second carries a moved thumb into the screenPosition that the test
    // reads.
    auto step = [&] {
        layout.Update(0.0f);
        sliders.Update(0.0f);
        layout.Update(0.0f);
    };
    // One step before any script call, because the track's screen scale and position are read next
    // and come from the layout.
    step();
    const auto& trackUi = Get<UITransformComponent>(slider);
    // Half the track's width on screen: 256 is the width of the idle image, scaled by the layout's
    // factor and the track's screen scale.
    const float half = BK::System::UITransformSystem::HalfImageFactor * 256.0f * trackUi.screenScale.x;
    // With a half width of 0 the left and right ends would coincide, and the thumb checks below
    // would pass without any movement.
    ASSERT_GT(half, 0.0f) << "the layout has an image area";
    const float left = trackUi.screenPosition.x - half, right = trackUi.screenPosition.x + half;

    // With the track centred at x = 500 and a half width of 100, the ends are 400 and 600. A
    // percent of 2 is clamped to 1 and puts the thumb at 600; 0.25 puts it at 400 + 0.25 * 200 =
    // 450.
    const struct {
        const char* method;
        float percentage;
        float x;
    } cases[] = {{"SliderPastTheEnd", 1.0f, right}, {"SliderQuarter", 0.25f, left + 0.25f * (right - left)}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(slider, "Widgets", c.method));
        step();
        // The tolerance absorbs float rounding in the chain of scales and offsets; it is far below
        // a pixel.
        EXPECT_NEAR(Get<UITransformComponent>(thumb).screenPosition.x, c.x, 1e-3) << c.method;
        EXPECT_FLOAT_EQ(Get<UISliderComponent>(slider).percentage, c.percentage) << c.method;
        // The step has used up the request, so later steps don't place the thumb again from the
        // script.
        EXPECT_FALSE(Get<UISliderComponent>(slider).percentageSet) << c.method;
    }
    // Stopped in the reverse order of the start, so the engine shared by the suite isn't left with
    // these systems playing.
    sliders.OnSceneStop();
    layout.OnScenePauseOrStop();
}

TEST_F(WidgetCalls, TextColoursAlphaAndText) {
    const BKCS::Entity entity = AddWidget();
    // Texts sets "Hello" and then null, so there is a text for the null call to leave in place.
    const std::string printed = Printed([&] { EXPECT_TRUE(Run(entity, "Widgets", "Texts")); });
    EXPECT_THAT(printed, HasSubstr("BK.UIText::SetText: the text is null; the text stays"));
    const auto& text = Get<UITextComponent>(entity);
    EXPECT_EQ(text.text, "Hello");
    ExpectColor(text.text_color, 0.2f, 0.4f, 0.6f, 0.8f);
    ExpectColor(text.outline_color, 0.9f, 0.7f, 0.5f, 0.3f);
    // AlphaHalf comes between the extremes so that each clamp has to change something: NaN starts
    // from 0.5 and must arrive at 0, which it couldn't show if the alpha were 0 already.
    const struct {
        const char* method;
        float alpha;
    } cases[] = {
        {"AlphaAbove", 1.0f}, {"AlphaHalf", 0.5f}, {"AlphaBelow", 0.0f}, {"AlphaHalf", 0.5f}, {"AlphaNaN", 0.0f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(entity, "Widgets", c.method));
        // SetAlpha writes the alpha of both colours and leaves red, green and blue alone. The text
        // started at 0.8 and the outline at 0.3, and after AlphaAbove both are 1.
        ExpectColor(text.text_color, 0.2f, 0.4f, 0.6f, c.alpha);
        ExpectColor(text.outline_color, 0.9f, 0.7f, 0.5f, c.alpha);
    }
}

TEST_F(WidgetCalls, SetFontLoadsByNameAndKeepsTheFontWhenOneDoesNotLoad) {
    const BKCS::Entity entity = AddWidget();
    // The script passes only the bare name DejaVuSans; the setter is expected to turn it into this
    // path.
    const std::string font = "Resources\\Fonts\\DejaVuSans.ttf";
    ASSERT_TRUE(Run(entity, "Widgets", "FontByName"));
    const auto& text = Get<UITextComponent>(entity);
    EXPECT_EQ(text.font_path, font);
    // The key has to belong to the stored path, since it is what the render system's font map is
    // looked up by.
    EXPECT_EQ(text.fontKey, BK::System::UITextRenderSystem::FontId(font));
    // at() throws if the key isn't in the map, and the glyph check rules out an entry that was
    // made but not filled.
    EXPECT_FALSE(Engine().uiTextRenderSystem->fonts.at(text.fontKey).glyphs.empty());

    // The missing font is asked for twice because a failed attempt may be remembered: the second
    // request must still be refused with the same message and not be taken for a loaded font.
    const struct {
        const char* method;
        const char* message;
    } cases[] = {
        {"FontMissing", "BK.UIText::SetFont: \"NoSuchFont\" could not be loaded; the font stays"},
        {"FontNull", "BK.UIText::SetFont: the font is null; the font stays"},
        {"FontMissing", "BK.UIText::SetFont: \"NoSuchFont\" could not be loaded; the font stays"},  // once tried
    };
    for (const auto& c : cases) {
        const std::string printed = Printed([&] { EXPECT_TRUE(Run(entity, "Widgets", c.method)); });
        EXPECT_THAT(printed, HasSubstr(c.message)) << c.method;
        // Path and key must both stay, or the text would name one font and draw with another.
        EXPECT_EQ(text.font_path, font) << c.method;
        EXPECT_EQ(text.fontKey, BK::System::UITextRenderSystem::FontId(font)) << c.method;
    }
}

// These settings belong to the engine and not to an entity; the entity is there only to run the
// script.
TEST_F(WidgetCalls, GraphicsSettingsReadBackUnclampedAndLandOnTheRendererAndPostProcessing) {
    const BKCS::Entity entity = AddScripted("Settings", {"Widgets"});
    ASSERT_TRUE(Run(entity, "Widgets", "Settings"));
    // 0 and -3 samples come back unchanged, so whatever uses the count can't assume that it is
    // positive.
    const std::vector<std::string> expected = {
        "SkyboxRotation 123.5", "SkyboxGamma 2.25", "SaturationScale 0.5",   "BloomActive False",
        "BloomSamples 0",       "BloomSamples -3",  "BloomOffsetSize 10.25",
    };
    EXPECT_EQ(Calls(), expected);
    // The skybox values land on the renderer, while saturation and bloom land on the framebuffer
    // manager checked further down.
    const auto& sky = Engine().rendererSystem->skybox;
    EXPECT_EQ(sky.rotationAngle, 123.5f);
    EXPECT_EQ(sky.gamma, 2.25f);
    const auto& post = *Engine().fboManager;
    EXPECT_EQ(post.saturateScale, 0.5f);
    EXPECT_FALSE(post.bloom);
    // The second of the two sample values, as the script sets 0 first and then -3.
    EXPECT_EQ(post.bloomSamples, -3);
    EXPECT_EQ(post.bloomOffsetSize, 10.25f);
}

// Bloom off composes the final image as a plain copy of the scene; bloom on does not.
TEST_F(WidgetCalls, BloomSwitchedOffByAScriptMakesTheFinalImageACopyOfTheScene) {
    const BKCS::Entity entity = AddScripted("Settings", {"Widgets"});
    auto& post = *Engine().fboManager;
    // The result is read back from a framebuffer, so the window isn't needed.
    post.presentToWindow = false;
    // The scene colour as bytes: 0.8 * 255 = 204, 0.9 * 255 = 229.5, read back as 230, and 1.0
    // gives 255.
    const std::vector<int> scene = {204, 230, 255, 255};
    // Refills both inputs on each call, so the second composition can't start from what the first
    // one left. Framebuffer 0 gets the scene colour, 2 gets black, and the composed image is read
    // from 1.
    auto compose = [&] {
        Fill(*post.GetFramebuffer(0), 0.8f, 0.9f, 1.0f, 1.0f);
        Fill(*post.GetFramebuffer(2), 0.0f, 0.0f, 0.0f, 1.0f);
        post.PostProcess();
        return MiddlePixel(*post.GetFramebuffer(1));
    };
    ASSERT_TRUE(Run(entity, "Widgets", "BloomOff"));
    // Compared byte for byte, so with bloom off the colours may not be changed by any tone or
    // gamma step either.
    EXPECT_EQ(compose(), scene);
    // BloomOn also sets the sample count to 4, because the count is engine state and the settings
    // test leaves -3 in it.
    ASSERT_TRUE(Run(entity, "Widgets", "BloomOn"));
    // One differing channel is enough. Framebuffer 2 is black here, so the difference doesn't
    // depend on any light in it.
    EXPECT_NE(compose(), scene);
}

}  // namespace
