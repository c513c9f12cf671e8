// Fuzz target of the node-layout text of the graph editor's canvas (LoadStateFromText,
// editor/nodes/NodeCanvas.cpp): any bytes as "imnodes-savefile<board>.txt". Nothing may crash
// or reach undefined behaviour; the layout saved, read into a new canvas and saved again writes
// the same text.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "editor/nodes/NodeCanvas.h"

namespace Nodes = BK::Editor::Nodes;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Nodes::CanvasContext* first = Nodes::CreateContext();
    Nodes::SetCurrentContext(first);
    Nodes::LoadStateFromText(std::string(reinterpret_cast<const char*>(data), size));
    const std::string saved = Nodes::SaveStateToText();
    Nodes::CanvasContext* second = Nodes::CreateContext();
    Nodes::SetCurrentContext(second);
    Nodes::LoadStateFromText(saved);
    Fuzz::Check(Nodes::SaveStateToText() == saved, "save, load, save writes the same layout");
    Nodes::SetCurrentContext(nullptr);
    Nodes::FreeContext(second);
    Nodes::FreeContext(first);
    return 0;
}
