// The component table: one row per component type in the order of the type ids, 0 to 22, with
// everything the layers above ask of a component by name or by place:
//   type            the struct in BK::Component
//   reflected name  what the component arrays' keys in scene and prefab files derive from
//   persistence     MemberWise through its member table (at the end of its header), Own through
//                   its own SerializarInterface
//   short name      its entry in the inspector's Add Components menus and the name its script
//                   accessors carry (BK.BraskBehaviour.GetComponent_<short name>)
//   panel           its place among the inspector's component panels
//   UI, scene menu  its place in the Add Components menu of UI entities, of every other entity
//   script          its place among BK.BraskBehaviour's component accessors
//   board, getter   its place among the boards' component getters, and the getter's node name
// A place counts 0, 1, 2... in the order the list shows; No leaves the row out of that list.
// The world registration, the reflection registration, the component count, the inspector's
// panels and menus, the script accessors (their C++ and their C#) and the board getters are
// generated from it. Every list numbers its rows without a gap or a place given twice, and no two
// rows share a short name or a getter (checked below); the inspector has a panel exactly for the
// rows with a panel place (checked where it lists them). Adding a component is one row, its own
// files, and a panel when it has a place among them.
//
// This header only declares the types, so that code generators and headers can walk the table;
// components/ComponentTable.h adds the component headers. Depends on nothing.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

// clang-format off
// ROW(type, reflected name, persistence, short name, panel, UI menu, scene menu, script, board, getter)
#define BK_COMPONENT_TABLE(ROW)                                                                                                                                  \
    ROW(ObjectComponent,           "ObjectComponent",           MemberWise, "Object",           1,  No, No, 1,  1,  "Get Object Comp")       /* 0 */  \
    ROW(TransformComponent,        "TransformComponent",        MemberWise, "Transform",        2,  No, No, 0,  0,  "Get Transform")         /* 1 */  \
    ROW(CameraComponent,           "CameraComponent",           MemberWise, "Camera",           3,  No, No, 2,  2,  "Get Camera")            /* 2 */  \
    ROW(RendererComponent,         "RendererComponent",         Own,        "Renderer",         5,  No, 2,  5,  3,  "Get Renderer")          /* 3 */  \
    ROW(BlackboardComponent,       "BlackboardComponent",       Own,        "Blackboard",       No, 0,  No, No, No, "")                      /* 4 */  \
    ROW(LightComponent,            "LightComponent",            MemberWise, "Light",            7,  No, 1,  6,  11, "Get Light Component")   /* 5 */  \
    ROW(CameraControllerComponent, "CameraControllerComponent", MemberWise, "CameraController", 4,  No, 0,  3,  4,  "Get Camera Controller") /* 6 */  \
    ROW(AudioEmitterComponent,     "AudioEmitterComponent",     Own,        "AudioEmitter",     8,  No, 4,  8,  6,  "Get Audio Emitter")     /* 7 */  \
    ROW(AudioListenerComponent,    "AudioListenerComponent",    Own,        "AudioListener",    9,  No, 5,  7,  No, "")                      /* 8 */  \
    ROW(PhysicsComponent,          "PhysicsComponent",          Own,        "Physics",          10, No, 6,  4,  5,  "Get Physics")           /* 9 */  \
    ROW(ParticleEmitterComponent,  "ParticleEmitterComponent",  Own,        "ParticleEmitter",  11, No, 7,  10, 7,  "Get Particle Emitter")  /* 10 */ \
    ROW(UITransformComponent,      "UITransformComponent",      MemberWise, "UITransform",      13, 1,  No, No, 8,  "Get UI Transform")      /* 11 */ \
    ROW(UIImageComponent,          "UIImageComponent",          Own,        "UIImage",          19, 2,  No, No, 9,  "Get UI Image")          /* 12 */ \
    ROW(UIButtonComponent,         "UIButtonComponent",         Own,        "UIButton",         14, 3,  No, No, 10, "Get UI Button")         /* 13 */ \
    ROW(UITextComponent,           "UITextComponent",           MemberWise, "UIText",           18, 4,  No, No, No, "")                      /* 14 */ \
    ROW(MonoComponent,             "MonoComponent",             Own,        "MonoScript",       20, 7,  9,  No, No, "")                      /* 15 */ \
    ROW(PrefabComponent,           "PrefabComponent",           MemberWise, "Prefab",           0,  No, No, No, No, "")                      /* 16 */ \
    ROW(VideoRendererComponent,    "VideoRendererComponent",    Own,        "VideoRenderer",    21, No, 10, No, No, "")                      /* 17 */ \
    ROW(SpriteComponent,           "SpriteComponent",           Own,        "Sprite",           6,  No, 3,  9,  No, "")                      /* 18 */ \
    ROW(TrailRendererComponent,    "TrailRendererComponent",    Own,        "TrailRenderer",    12, No, 8,  11, No, "")                      /* 19 */ \
    ROW(UISliderComponent,         "UISliderComponent",         MemberWise, "UISlider",         16, 6,  No, No, No, "")                      /* 20 */ \
    ROW(UISliderThumbComponent,    "UISliderThumbComponent",    MemberWise, "UISliderThumb",    17, No, No, No, No, "")                      /* 21 */ \
    ROW(UICheckboxComponent,       "UICheckboxComponent",       Own,        "UICheckbox",       15, 5,  No, No, No, "")                      /* 22 */
// clang-format on

namespace BK::Component {

#define BK_DECLARE_COMPONENT(Type, ...) struct Type;
BK_COMPONENT_TABLE(BK_DECLARE_COMPONENT)
#undef BK_DECLARE_COMPONENT

// The number of rows of the component table.
#define BK_COMPONENT_COUNT(Type, ...) +1
inline constexpr std::size_t ComponentCount = 0 BK_COMPONENT_TABLE(BK_COMPONENT_COUNT);
#undef BK_COMPONENT_COUNT

// The lists a row has a place in (the place columns, in their order).
enum class List { Panels, UIMenu, SceneMenu, Scripts, Board };

// A row's names and places, by its type.
template <class T>
struct TableRow;

#define BK_TABLE_ROW(Type, Name, Persistence, Short, Panel, UIMenu, SceneMenu, Script, Board, Getter) \
    template <>                                                                                       \
    struct TableRow<Type> {                                                                           \
        static constexpr int No = -1;                                                                 \
        static constexpr char shortName[] = Short;                                                    \
        static constexpr char getter[] = Getter;                                                      \
        static constexpr int places[] = {Panel, UIMenu, SceneMenu, Script, Board};                    \
    };
BK_COMPONENT_TABLE(BK_TABLE_ROW)
#undef BK_TABLE_ROW

template <class T>
constexpr bool IsListed(List list) {
    return TableRow<T>::places[static_cast<int>(list)] != TableRow<T>::No;
}

template <class T>
constexpr std::size_t PlaceOf(List list) {
    return static_cast<std::size_t>(TableRow<T>::places[static_cast<int>(list)]);
}

// Calls visit.template operator()<T>() for the type of every row, in id order.
template <class Visit>
constexpr void ForEachComponent(Visit&& visit) {
#define BK_VISIT_ROW(Type, ...) visit.template operator()<Type>();
    BK_COMPONENT_TABLE(BK_VISIT_ROW)
#undef BK_VISIT_ROW
}

// The number of rows with a place in the list.
constexpr std::size_t CountIn(List list) {
    std::size_t count = 0;
    ForEachComponent([&]<class T>() { count += IsListed<T>(list) ? 1 : 0; });
    return count;
}

// Calls visit.template operator()<T>() for the type of every row listed in In, in place order;
// visit is not instantiated for the others.
template <List In, class Visit>
constexpr void ForEachIn(Visit&& visit) {
    for (std::size_t place = 0; place < CountIn(In); ++place)
        ForEachComponent([&]<class T>() {
            if constexpr (IsListed<T>(In))
                if (PlaceOf<T>(In) == place)
                    visit.template operator()<T>();
        });
}

namespace Detail {

// Each place 0 to count - 1 given to exactly one row, so that every list has its order.
constexpr bool NumberedInOrder(List list) {
    const std::size_t count = CountIn(list);
    for (std::size_t place = 0; place < count; ++place) {
        std::size_t holders = 0;
        ForEachComponent([&]<class T>() { holders += IsListed<T>(list) && PlaceOf<T>(list) == place ? 1 : 0; });
        if (holders != 1)
            return false;
    }
    return true;
}

// Every row with a short name, and a getter's name exactly where it has a board place.
constexpr bool NamesGiven() {
    bool given = true;
    ForEachComponent([&]<class T>() {
        given =
            given && TableRow<T>::shortName[0] != '\0' && (TableRow<T>::getter[0] != '\0') == IsListed<T>(List::Board);
    });
    return given;
}

// No two rows with one short name (a menu entry, a script accessor) or one getter.
constexpr bool NamesDistinct() {
    bool distinct = true;
    ForEachComponent([&]<class T>() {
        ForEachComponent([&]<class U>() {
            if constexpr (!std::is_same_v<T, U>) {
                const std::string_view getter = TableRow<T>::getter;
                distinct = distinct && std::string_view(TableRow<T>::shortName) != TableRow<U>::shortName &&
                           (getter.empty() || getter != TableRow<U>::getter);
            }
        });
    });
    return distinct;
}

}  // namespace Detail

static_assert(Detail::NumberedInOrder(List::Panels), "the panel places must be 0, 1, 2... each given once");
static_assert(Detail::NumberedInOrder(List::UIMenu), "the UI menu places must be 0, 1, 2... each given once");
static_assert(Detail::NumberedInOrder(List::SceneMenu), "the scene menu places must be 0, 1, 2... each given once");
static_assert(Detail::NumberedInOrder(List::Scripts), "the script places must be 0, 1, 2... each given once");
static_assert(Detail::NumberedInOrder(List::Board), "the board places must be 0, 1, 2... each given once");
static_assert(Detail::NamesGiven(), "every row needs a short name, and a getter exactly with a board place");
static_assert(Detail::NamesDistinct(), "two rows share a short name or a getter");

}  // namespace BK::Component
