// The function-node kinds this library registers itself: "Branch" (two flow outputs, the only
// FlowReturn body) and the basic int and float arithmetic. The rest of the catalogue registers
// through BlackboardManager::RegisterFunctionNode the same way.
#pragma once

namespace BK::Manager {
class BlackboardManager;
}

namespace BK::VisualScripting {

// Palette placement.
enum Category { CategoryBasic = 0, CategoryVector = 1, CategoryMatrix = 2, CategoryEntity = 3, CategoryOthers = 8 };
enum Subcategory { SubSet = 0, SubAdd = 2, SubSub = 3, SubMul = 4, SubDiv = 5, SubComp = 6, SubOthers = 8 };

void RegisterCoreFunctionNodes(Manager::BlackboardManager& manager);

}  // namespace BK::VisualScripting
