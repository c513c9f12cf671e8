// The type-erased body of a function node: a plain function taking every parameter as a pointer
// (T* for a value, T** for a reference into engine data) and returning nothing, a value, a
// pointer or a std::tuple of them. Bound to the node's input pins, a model takes each argument
// from the cell of the output linked to the matching input, so a body works on the source's value
// in place (setters change variables this way).
// Depends on visual_scripting/Pin.h.
#pragma once

#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "visual_scripting/Pin.h"

namespace BK::FunctionObject {

class FunctionConcept {
public:
    // Calls the body and returns its results, one owning pin per result.
    virtual std::list<Pin> Invoke() = 0;
    virtual ~FunctionConcept() = default;
    virtual void SetInputs(std::deque<InputPin>* inputs) = 0;
    // A new, unbound model of the same body.
    virtual std::unique_ptr<FunctionConcept> Clone() const = 0;
    // Calls the body and writes result i into outputs[i]'s cell. False, nothing written, when the
    // result count differs from the outputs. `flowIndex` is the first result's FlowReturn byte,
    // -1 when the first result is no FlowReturn.
    virtual bool InvokeInto(std::deque<Pin>& outputs, int& flowIndex) = 0;
};

namespace Detail {

template <class R>
struct ResultCount : std::integral_constant<std::size_t, 1> {};
template <>
struct ResultCount<void> : std::integral_constant<std::size_t, 0> {};
template <class... E>
struct ResultCount<std::tuple<E...>> : std::integral_constant<std::size_t, sizeof...(E)> {};

template <class Arg>
Arg FetchArgument(InputPin& pin, Arg current) {
    const Pin* source = pin.linkedPin;
    if (!source || !source->value)
        return current;
    TypeObject* cell = source->value;
    using Base = std::remove_pointer_t<Arg>;
    if constexpr (std::is_pointer_v<Base>) {
        // A reference argument: the source's buffer holds the pointer, so its address is a T**.
        LazyRegister<std::remove_pointer_t<Base>>();
        return static_cast<Arg>(cell->data);
    } else {
        if constexpr (std::is_same_v<Base, int>) {
            // Entity ids: an "unsigned long long" output may feed an "int" input; ids fit.
            if (cell->typeId == CellType<unsigned long long>::id) [[unlikely]] {
                uint64_t entity = 0;
                std::memcpy(&entity, cell->data, sizeof(entity));
                pin.converted = static_cast<int32_t>(entity);
                return &pin.converted;
            }
        }
        return cell->template GetData<Base>();
    }
}

template <class T>
void AppendResult(std::list<Pin>& results, const T& value) {
    Pin temporary(value);
    results.emplace_back(temporary);  // the copy owns a copy of the temporary's cell
}

template <class T>
void WriteResult(Pin& output, const T& value) {
    if (!output.value)
        return;
    if constexpr (std::is_pointer_v<T>)
        std::memcpy(output.value->data, &value, sizeof(void*));
    else
        output.value->Set<T>(value);
}

}  // namespace Detail

template <class R, class... Args>
class FunctionModel final : public FunctionConcept {
    static_assert((std::is_pointer_v<Args> && ...), "a body takes every parameter as a pointer");

public:
    using Body = R (*)(Args...);
    explicit FunctionModel(Body body) : function(body) {}

    std::list<Pin> Invoke() override {
        std::list<Pin> results;
        Fetch();
        if constexpr (std::is_void_v<R>) {
            std::apply(function, arguments);
        } else if constexpr (IsTuple<R>::value) {
            const R values = std::apply(function, arguments);
            std::apply([&](const auto&... element) { (Detail::AppendResult(results, element), ...); }, values);
        } else {
            Detail::AppendResult(results, std::apply(function, arguments));
        }
        return results;
    }

    void SetInputs(std::deque<InputPin>* pins) override { inputs = pins; }

    std::unique_ptr<FunctionConcept> Clone() const override { return std::make_unique<FunctionModel>(function); }

    bool InvokeInto(std::deque<Pin>& outputs, int& flowIndex) override {
        flowIndex = -1;
        Fetch();
        constexpr std::size_t count = Detail::ResultCount<R>::value;
        if constexpr (std::is_void_v<R>) {
            std::apply(function, arguments);
            return outputs.size() == count;
        } else if constexpr (IsTuple<R>::value) {
            const R values = std::apply(function, arguments);
            if (outputs.size() != count)
                return false;
            WriteTuple(outputs, values, std::make_index_sequence<count>{});
            if constexpr (std::is_same_v<std::tuple_element_t<0, R>, FlowReturn>)
                flowIndex = std::get<0>(values).index;
            return true;
        } else {
            const R value = std::apply(function, arguments);
            if (outputs.size() != count)
                return false;
            Detail::WriteResult(outputs[0], value);
            if constexpr (std::is_same_v<R, FlowReturn>)
                flowIndex = value.index;
            return true;
        }
    }

    const std::deque<InputPin>* Inputs() const { return inputs; }

private:
    template <class T>
    struct IsTuple : std::false_type {};
    template <class... E>
    struct IsTuple<std::tuple<E...>> : std::true_type {};

    void Fetch() {
        if constexpr (sizeof...(Args) > 0) {
            if (inputs && inputs->size() >= sizeof...(Args))
                FetchAll(std::index_sequence_for<Args...>{});
        }
    }
    template <std::size_t... I>
    void FetchAll(std::index_sequence<I...>) {
        ((std::get<I>(arguments) = Detail::FetchArgument((*inputs)[I], std::get<I>(arguments))), ...);
    }
    template <class Tuple, std::size_t... I>
    static void WriteTuple(std::deque<Pin>& outputs, const Tuple& values, std::index_sequence<I...>) {
        (Detail::WriteResult(outputs[I], std::get<I>(values)), ...);
    }

    Body function;
    std::tuple<Args...> arguments{};
    std::deque<InputPin>* inputs = nullptr;
};

}  // namespace BK::FunctionObject
