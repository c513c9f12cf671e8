// The popups the editor queues for the user: a notification ("Okay") and a question ("Yes"/"No")
// that carries its action, run only on "Yes" or Return. The queue is first in, first out; the
// popup window (editor/windows/PopUpWindow.h) shows its front. Depends on the standard library.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace BK::Editor {

class PopUpInterface {
public:
    explicit PopUpInterface(std::string message) : message_(std::move(message)) {}
    virtual ~PopUpInterface() = default;
    const std::string& GetMessage() const { return message_; }
    bool IsDone() const { return done_; }
    virtual void Confirm() = 0;

protected:
    std::string message_;
    bool done_ = false;
};

class PopUpNotification : public PopUpInterface {
public:
    using PopUpInterface::PopUpInterface;
    void Confirm() override { done_ = true; }
};

// A question whose action calls an operation of R(Args...) on an object with argument values
// copied when the question is made.
template <class R, class... Args>
class PopUpConfirmation : public PopUpInterface {
public:
    PopUpConfirmation(std::string message, std::function<void()> action)
        : PopUpInterface(std::move(message)), action_(std::move(action)) {}
    void Confirm() override {
        if (action_)
            action_();
        done_ = true;
    }

private:
    std::function<void()> action_;
};

using PopUpQueue = std::deque<std::shared_ptr<PopUpInterface>>;

// Whether a popup with that message waits in the queue, unanswered.
inline bool IsPending(const PopUpQueue& queue, const std::string& message) {
    for (const auto& popUp : queue) {
        if (!popUp->IsDone() && popUp->GetMessage() == message)
            return true;
    }
    return false;
}

inline void PushPopUpNotification(PopUpQueue& queue, std::string message) {
    queue.push_back(std::make_shared<PopUpNotification>(std::move(message)));
}

template <class Object, class R, class... Args, class... Values>
void PushPopUpConfirmation(PopUpQueue& queue, Object* object, R (Object::*operation)(Args...), std::string message,
                           Values&&... values) {
    // The values are copied now; a later change of the caller's variables does not reach the action.
    auto action = [object, operation, copies = std::make_tuple(std::decay_t<Values>(values)...)]() mutable {
        std::apply([&](auto&... arguments) { (object->*operation)(arguments...); }, copies);
    };
    queue.push_back(std::make_shared<PopUpConfirmation<R, Args...>>(std::move(message), std::move(action)));
}

}  // namespace BK::Editor
