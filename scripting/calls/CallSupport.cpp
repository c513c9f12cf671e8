// Shared conversions and lookups of the internal calls.
#include "scripting/calls/CallSupport.h"

#include "engine/GameWindow.h"
#include "platform/Log.h"
#include "scripting/MonoSystem.h"

namespace BK::Scripting::Calls {

// Reaches the running engine and world for the internal calls, vets script entity ids, and carries
// text and id lists between C++ and the Mono runtime. Alive defers to LiveWorld, which reports a
// refusal unless quiet. New managed objects are made in the current host's script domain and come
// back null without one.
Engine::GameWindow* EngineContext() {
    return Engine::GameWindow::Instance();
}

BKCS::World* CallWorld() {
    return Engine::GameWindow::Instance()->GetWorld();
}

void Report(const char* call, const std::string& text) {
    Platform::Log(Platform::LogLevel::Error, "%s: %s\n", call, text.c_str());
}

BKCS::World* LiveWorld(int32_t id, const char* call, bool quiet) {
    BKCS::World* world = CallWorld();
    // The range is tested before the id widens, so -1 is refused without asking the world.
    if (world && id >= 0 && id < static_cast<int32_t>(MaxEntities) && world->IsAlive(ToEntity(id)))
        return world;
    if (!quiet)
        Report(call, world ? "entity " + std::to_string(id) + " is not alive" : std::string("no world is running"));
    return nullptr;
}

bool Alive(int32_t id, const char* call, bool quiet) {
    return LiveWorld(id, call, quiet) != nullptr;
}

// null_ is cleared only at the end, so a failed conversion reads like a null string: empty, with
// Null() true.
Utf8::Utf8(MonoString* text) {
    if (!text)
        return;
    MonoError error;
    char* utf8 = mono_string_to_utf8_checked(text, &error);
    if (!mono_error_ok(&error)) {
        mono_error_cleanup(&error);
        return;
    }
    // Copied before the runtime's buffer is freed.
    text_ = utf8;
    mono_free(utf8);
    null_ = false;
}

namespace {

MonoDomain* ScriptDomain() {
    System::MonoSystem* host = System::MonoSystem::Current();
    return host ? host->scriptDomain : nullptr;
}

}  // namespace

MonoString* NewString(const std::string& text) {
    MonoDomain* domain = ScriptDomain();
    return domain ? mono_string_new_len(domain, text.data(), static_cast<unsigned int>(text.size())) : nullptr;
}

MonoArray* NewIdArray(const std::vector<BKCS::Entity>& entities) {
    MonoDomain* domain = ScriptDomain();
    if (!domain)
        return nullptr;
    MonoArray* array = mono_array_new(domain, mono_get_int64_class(), entities.size());
    // The int64_t stored here must match the array's element class, as mono_array_set writes raw
    // elements of that size.
    for (std::size_t i = 0; i < entities.size(); ++i)
        mono_array_set(array, int64_t, i, static_cast<int64_t>(entities[i]));
    return array;
}

}  // namespace BK::Scripting::Calls
