// Base of every event structure carried by the EventBus. Depends on nothing.
#pragma once

struct Event {
    // The concrete structure's type name, such as "LaunchEvent".
    virtual const char* GetName() const = 0;
    virtual ~Event() = default;
};

// Defines GetName inside a concrete event structure: struct LaunchEvent : Event { BK_EVENT_NAME(LaunchEvent) };
#define BK_EVENT_NAME(Name)                \
    const char* GetName() const override { \
        return #Name;                      \
    }
