// Bodies of the core function nodes. Integer arithmetic wraps; integer division by zero gives 0.
#include "visual_scripting/FunctionNodes.h"

#include <cstdint>

#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting {

namespace {

FlowReturn Branch(bool* condition) {
    return FlowReturn{static_cast<uint8_t>(*condition ? 1 : 0)};
}

template <class T>
void Set(T* target, T* source) {
    if (target && source)
        *target = *source;
}

int WrapInt(int64_t value) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int AddInt(int* a, int* b) {
    return WrapInt(static_cast<int64_t>(*a) + *b);
}
int SubtractInt(int* a, int* b) {
    return WrapInt(static_cast<int64_t>(*a) - *b);
}
int MultiplyInt(int* a, int* b) {
    return WrapInt(static_cast<int64_t>(*a) * *b);
}
int DivideInt(int* a, int* b) {
    if (*b == 0 || (*a == INT32_MIN && *b == -1))
        return *b == 0 ? 0 : INT32_MIN;
    return *a / *b;
}
int IncrementInt(int* a) {
    *a = WrapInt(static_cast<int64_t>(*a) + 1);
    return *a;
}
float AddFloat(float* a, float* b) {
    return *a + *b;
}
float SubtractFloat(float* a, float* b) {
    return *a - *b;
}
float MultiplyFloat(float* a, float* b) {
    return *a * *b;
}
float DivideFloat(float* a, float* b) {
    return *a / *b;
}
float IncrementFloat(float* a) {
    *a += 1.0f;
    return *a;
}

}  // namespace

void RegisterCoreFunctionNodes(Manager::BlackboardManager& manager) {
    manager.RegisterFunctionNode("Branch", &Branch, CategoryOthers, SubOthers);
    manager.RegisterFunctionNode("Set Int", &Set<int>, CategoryBasic, SubSet);
    manager.RegisterFunctionNode("Set Float", &Set<float>, CategoryBasic, SubSet);
    manager.RegisterFunctionNode("Set Bool", &Set<bool>, CategoryBasic, SubSet);
    manager.RegisterFunctionNode("Addition Int", &AddInt, CategoryBasic, SubAdd);
    manager.RegisterFunctionNode("Addition Float", &AddFloat, CategoryBasic, SubAdd);
    manager.RegisterFunctionNode("Increment Int", &IncrementInt, CategoryBasic, SubAdd);
    manager.RegisterFunctionNode("Increment Float", &IncrementFloat, CategoryBasic, SubAdd);
    manager.RegisterFunctionNode("Subtract Int", &SubtractInt, CategoryBasic, SubSub);
    manager.RegisterFunctionNode("Subtract Float", &SubtractFloat, CategoryBasic, SubSub);
    manager.RegisterFunctionNode("Multiply Int", &MultiplyInt, CategoryBasic, SubMul);
    manager.RegisterFunctionNode("Multiply Float", &MultiplyFloat, CategoryBasic, SubMul);
    manager.RegisterFunctionNode("Divide Int", &DivideInt, CategoryBasic, SubDiv);
    manager.RegisterFunctionNode("Divide Float", &DivideFloat, CategoryBasic, SubDiv);
    for (auto* family : {Nodes::RegisterBasicNodes, Nodes::RegisterVectorNodes, Nodes::RegisterMatrixNodes,
                         Nodes::RegisterEntityNodes, Nodes::RegisterAudioNodes, Nodes::RegisterComponentNodes,
                         Nodes::RegisterInputUINodes, Nodes::RegisterGameNodes})
        family(manager);
}

}  // namespace BK::VisualScripting
