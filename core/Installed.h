// The process-wide pointer to the one live object of a class that code far from its owner needs
// (the asset manager behind the components' asset requests, the framebuffer manager, the video
// decoder). The engine context installs each at its point of the start-up and clears it in
// reverse at shutdown; nothing installs itself. An object that goes while installed clears its
// slot, so Current() never dangles. No dependencies.
#pragma once

namespace BK {

template <class T>
class Installed {
public:
    // The installed object, or null.
    static T* Current() { return slot; }
    // Installs the object; null clears the slot.
    static void Install(T* object) { slot = object; }

protected:
    Installed() = default;
    ~Installed() {
        if (slot == static_cast<T*>(this))
            slot = nullptr;
    }

private:
    static inline T* slot = nullptr;
};

}  // namespace BK
