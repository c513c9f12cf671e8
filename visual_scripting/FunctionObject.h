// The type-erased body of a function node: a plain function taking every parameter as a pointer
// (T* for a value, T** for a reference into engine data) and returning nothing, a value, a
// pointer or a std::tuple of them. Bound to the node's input pins, a model takes each argument
// from the cell of the output linked to the matching input, so a body works on the source's value
// in place (setters change variables this way).
// Depends on visual_scripting/Pin.h.
#pragma once

#include <array>
#include <cassert>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "visual_scripting/Pin.h"

namespace BK::FunctionObject {

// What a node's call of its body came to.
enum class CallResult {
    Done,          // the body ran and its results are in the outputs
    InputMissing,  // an input has no source with a value: the body did not run
    CountMismatch  // the outputs are not one per result: the body ran, nothing was written
};

class FunctionConcept {
public:
    // Calls the body and returns its results, one owning pin per result.
    virtual std::list<Pin> Invoke() = 0;
    virtual ~FunctionConcept() = default;
    virtual void SetInputs(std::deque<InputPin>* inputs) = 0;
    // A new, unbound model of the same body.
    virtual std::unique_ptr<FunctionConcept> Clone() const = 0;
    // A node's run: binds its inputs, calls the body when every input has a source with a value
    // and writes result i into outputs[i]'s cell. `flowIndex` is the first result's FlowReturn
    // byte, -1 when the first result is no FlowReturn.
    virtual CallResult Call(std::deque<InputPin>& inputs, std::deque<Pin>& outputs, int& flowIndex) = 0;
};

namespace Detail {

template <class R>
struct ResultCount : std::integral_constant<std::size_t, 1> {};
template <>
struct ResultCount<void> : std::integral_constant<std::size_t, 0> {};
template <class... E>
struct ResultCount<std::tuple<E...>> : std::integral_constant<std::size_t, sizeof...(E)> {};

// The argument in the cell of the pin's source (inlined into every node's call).
template <class Arg>
[[gnu::always_inline]] inline Arg ArgumentFrom(InputPin& pin, TypeObject* cell) {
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

template <class Arg>
Arg FetchArgument(InputPin& pin, Arg current) {
    const Pin* source = pin.linkedPin;
    if (!source || !source->value)
        return current;
    return ArgumentFrom<Arg>(pin, source->value);
}

template <class T>
void AppendResult(std::list<Pin>& results, const T& value) {
    Pin temporary(value);
    results.emplace_back(temporary);  // the copy owns a copy of the temporary's cell
}

// A result into an output's cell and buffer as taken before (a null cell takes nothing): the
// bytes, or a string's text; the first write of a type goes through Set to register its name.
template <class T>
[[gnu::always_inline]] inline void WriteResultTo(TypeObject* cell, void* data, const T& value) {
    if (!cell)
        return;
    if constexpr (std::is_pointer_v<T>) {
        std::memcpy(data, &value, sizeof(void*));
    } else if constexpr (std::is_same_v<T, std::string>) {
        cell->Set<T>(value);
    } else {
        if (!BK::Detail::lazyKnown<T>) [[unlikely]] {
            cell->Set<T>(value);  // registers the type's name and retypes the cell
            return;
        }
        using Stored = typename CellType<T>::Stored;
        const Stored stored = static_cast<Stored>(value);
        std::memcpy(data, &stored, sizeof(Stored));
    }
}

}  // namespace Detail

template <class R, class... Args>
class alignas(64) FunctionModel final : public FunctionConcept {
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

    CallResult Call(std::deque<InputPin>& pins, std::deque<Pin>& outputs, int& flowIndex) override {
        return CallHere(pins, outputs, flowIndex);
    }
    // Call without the virtual dispatch, inlined into a node's step that knows the model's type.
    [[gnu::always_inline]] CallResult CallHere(std::deque<InputPin>& pins, std::deque<Pin>& outputs, int& flowIndex) {
        flowIndex = -1;
        if (&pins != boundInputs || &outputs != boundOutputs) [[unlikely]]
            Bind(pins, outputs);
        assert(pins.size() == boundInputCount && outputs.size() == boundOutputCount &&
               "a function node's pins were added or removed after it first ran");
        if (keptChanges != Pin::cellChanges) [[unlikely]]
            Keep();
        std::tuple<Args...> args{};
        if constexpr (sizeof...(Args) > 0) {
            if (!FetchBound(args, std::index_sequence_for<Args...>{}))
                return CallResult::InputMissing;
        }
        if (extraInputs) [[unlikely]] {
            for (std::size_t i = sizeof...(Args); i < pins.size(); ++i) {
                if (!pins[i].linkedPin || !pins[i].linkedPin->value)
                    return CallResult::InputMissing;
            }
        }
        if constexpr (std::is_void_v<R>) {
            std::apply(function, args);
            return countMatches ? CallResult::Done : CallResult::CountMismatch;
        } else if constexpr (IsTuple<R>::value) {
            const R results = std::apply(function, args);
            if (!countMatches)
                return CallResult::CountMismatch;
            WriteBoundTuple(results, std::make_index_sequence<ResultCount>{});
            if constexpr (std::is_same_v<std::tuple_element_t<0, R>, FlowReturn>)
                flowIndex = std::get<0>(results).index;
            return CallResult::Done;
        } else {
            const R value = std::apply(function, args);
            if (!countMatches)
                return CallResult::CountMismatch;
            Detail::WriteResultTo(outputCells[0], outputData[0], value);
            if constexpr (std::is_same_v<R, FlowReturn>)
                flowIndex = value.index;
            return CallResult::Done;
        }
    }

    const std::deque<InputPin>* Inputs() const { return inputs; }

private:
    template <class T>
    struct IsTuple : std::false_type {};
    template <class... E>
    struct IsTuple<std::tuple<E...>> : std::true_type {};

    static constexpr std::size_t ResultCount = Detail::ResultCount<R>::value;

    void Fetch() {
        if constexpr (sizeof...(Args) > 0) {
            if (inputs && inputs->size() >= sizeof...(Args))
                FetchAll(std::index_sequence_for<Args...>{});
        }
    }
    // The pins of a node's run, kept as pointers from its first run on: a node's pins keep their
    // addresses (deques), and a placed function node's pin lists are fixed once it is built.
    void Bind(std::deque<InputPin>& pins, std::deque<Pin>& outputs) {
        boundInputs = &pins;
        boundInputCount = pins.size();
        boundOutputs = &outputs;
        boundOutputCount = outputs.size();
        for (std::size_t i = 0; i < sizeof...(Args); ++i)
            inputPins[i] = i < pins.size() ? &pins[i] : nullptr;
        extraInputs = pins.size() > sizeof...(Args);
        countMatches = outputs.size() == ResultCount;
        for (std::size_t i = 0; i < ResultCount; ++i)
            outputPins[i] = countMatches ? &outputs[i] : nullptr;
        inputs = &pins;
        Keep();
    }
    // Forgets the kept arguments and takes the output cells again, as of now.
    void Keep() {
        keptChanges = Pin::cellChanges;
        keptSources.fill(nullptr);
        for (std::size_t i = 0; i < ResultCount; ++i) {
            outputCells[i] = outputPins[i] ? outputPins[i]->value : nullptr;
            outputData[i] = outputCells[i] ? outputCells[i]->data : nullptr;
        }
    }
    // Every argument from its input's source; false when one has none (a pin missing from a short
    // list counts as unlinked). An argument read from the same source pin as last time, with no
    // pin's cell changed since (Pin::cellChanges), is the one kept then: the source's cell and
    // buffer are the same. While no input was written but by a switch back to the same instance
    // (InputPin::linkChanges, InputPin::appliedInstance), the sources are those of the last call
    // and the pins are not read. "int" arguments are read each time (an entity id is converted).
    template <std::size_t... I>
    [[gnu::always_inline]] bool FetchBound(std::tuple<Args...>& args, std::index_sequence<I...>) {
        const bool linksSame = keptLinks == InputPin::linkChanges && keptInstance == InputPin::appliedInstance;
        bool present = true;
        (
            [&] {
                using Arg = std::tuple_element_t<I, std::tuple<Args...>>;
                constexpr bool keep = !std::is_same_v<Arg, int*>;
                if constexpr (keep) {
                    // After each call keptSources[I] is the pin's source or null.
                    if (linksSame && keptSources[I]) [[likely]] {
                        std::get<I>(args) = std::get<I>(keptArgs);
                        return;
                    }
                }
                InputPin* pin = inputPins[I];
                const Pin* source = pin ? pin->linkedPin : nullptr;
                if constexpr (keep) {
                    if (source && source == keptSources[I]) {
                        std::get<I>(args) = std::get<I>(keptArgs);
                        return;
                    }
                }
                if (!source || !source->value) [[unlikely]] {
                    if constexpr (keep)
                        keptSources[I] = nullptr;
                    present = false;
                    return;
                }
                std::get<I>(args) = Detail::ArgumentFrom<Arg>(*pin, source->value);
                if constexpr (keep) {
                    keptSources[I] = source;
                    std::get<I>(keptArgs) = std::get<I>(args);
                }
            }(),
            ...);
        if (!linksSame) [[unlikely]] {
            keptLinks = InputPin::linkChanges;
            keptInstance = InputPin::appliedInstance;
        }
        return present;
    }
    template <std::size_t... I>
    void FetchAll(std::index_sequence<I...>) {
        ((std::get<I>(arguments) = Detail::FetchArgument((*inputs)[I], std::get<I>(arguments))), ...);
    }
    template <class Tuple, std::size_t... I>
    void WriteBoundTuple(const Tuple& values, std::index_sequence<I...>) {
        (Detail::WriteResultTo(outputCells[I], outputData[I], std::get<I>(values)), ...);
    }

    // What a node's call reads, first and together (the model starts a cache line).
    Body function;
    const std::deque<InputPin>* boundInputs = nullptr;  // what Call bound last
    const std::deque<Pin>* boundOutputs = nullptr;
    // The arguments last read and their source pins (null: none kept), at keptChanges; the
    // inputs as of keptLinks and keptInstance.
    uint64_t keptChanges = 0;
    uint64_t keptLinks = 0;
    uint64_t keptInstance = 0;
    std::array<InputPin*, sizeof...(Args)> inputPins{};
    std::array<const Pin*, sizeof...(Args)> keptSources{};
    std::tuple<Args...> keptArgs{};
    std::array<void*, ResultCount> outputData{};  // the outputs' buffers and cells, at keptChanges
    std::array<TypeObject*, ResultCount> outputCells{};
    bool extraInputs = false;
    bool countMatches = false;

    std::array<Pin*, ResultCount> outputPins{};
    std::size_t boundInputCount = 0;
    std::size_t boundOutputCount = 0;
    std::tuple<Args...> arguments{};
    std::deque<InputPin>* inputs = nullptr;
};

}  // namespace BK::FunctionObject
