// The internal-call table against the compiled script assembly: every method the assembly
// declares as an internal call is registered under its exact name, every registered name is
// declared, and each resolves to the table's function.
#include <gtest/gtest.h>
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/tokentype.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "scripting/InternalCalls.h"

namespace {

namespace fs = std::filesystem;

// MethodImplAttributes.InternalCall, as the metadata stores it.
constexpr uint32_t InternalCallFlag = 0x1000;

// Two name sets are compared in both directions: the table fills the first, and a walk over the
// assembly's type and method metadata fills the second. The domain has to exist before the
// assembly is opened, and the calls have to be registered before any lookup.
TEST(InternalCalls, EveryDeclarationOfTheShippedAssemblyResolvesToItsTableEntry) {
    const std::vector<BK::Scripting::InternalCall>& table = BK::Scripting::InternalCallTable();
    std::map<std::string, const void*> registered;
    std::set<const void*> functions;
    for (const BK::Scripting::InternalCall& call : table) {
        // emplace leaves the first entry in place when a name repeats, so the lookups below
        // compare against the first function registered under it.
        EXPECT_TRUE(registered.emplace(call.name, call.function).second) << call.name << " is registered twice";
        EXPECT_TRUE(functions.insert(call.function).second) << call.name << " shares its function";
        EXPECT_NE(call.function, nullptr) << call.name;
    }

    const fs::path assemblyPath = fs::path(BRASK_SOURCE_DIR) / "SampleGame" / "Mono.dll";
    ASSERT_TRUE(fs::exists(assemblyPath)) << "the build writes the sample game's assembly";
    mono_config_parse(nullptr);
    MonoDomain* domain = mono_jit_init_version("InternalCallTest", "v4.0.30319");
    ASSERT_NE(domain, nullptr);
    MonoAssembly* assembly = mono_domain_assembly_open(domain, assemblyPath.c_str());
    ASSERT_NE(assembly, nullptr);
    MonoImage* image = mono_assembly_get_image(assembly);
    // mono_lookup_internal_call finds only what has been registered with the runtime, so this has
    // to come before the walk.
    BK::Scripting::RegisterInternalCalls();

    std::set<std::string> declared;
    const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 2; row <= types; ++row) {  // row 1 is the module's own type
        // A type token is the table's tag with the row in the low bits: row 2 gives 0x02000002.
        MonoClass* monoClass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row));
        if (!monoClass)
            continue;
        // A null iterator starts the walk over a class. Mono advances it on each call and returns
        // null after the last method, so every class needs a fresh one.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(monoClass, &iterator)) {
            uint32_t implementation = 0;
            mono_method_get_flags(method, &implementation);
            if (!(implementation & InternalCallFlag))
                continue;
            // The key has the form "BK.Physics::GetMass", without a signature, so overloads of one
            // method would share a single key.
            const std::string name = std::string(mono_class_get_namespace(monoClass)) + "." +
                                     mono_class_get_name(monoClass) + "::" + mono_method_get_name(method);
            declared.insert(name);
            const auto entry = registered.find(name);
            if (entry == registered.end()) {
                ADD_FAILURE() << name << " is declared but not registered";
                // The end iterator must not be dereferenced, so a missing name is reported and the
                // walk goes on to the next method.
                continue;
            }
            EXPECT_EQ(mono_lookup_internal_call(method), entry->second) << name;
        }
    }
    for (const auto& [name, function] : registered)
        EXPECT_TRUE(declared.contains(name)) << name << " is registered but not declared";
}

}  // namespace
