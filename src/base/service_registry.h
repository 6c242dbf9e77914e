#pragma once

#include "base/task_utils.h"

#include <QObject>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

// The base of every service: built once at its first lookup, then initialised without the
// caller waiting.
class Service : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<> onInit() { co_return; }
};

// One instance per interface type, found by that type. Factories run at the first lookup.
class ServiceRegistry
{
public:
    static ServiceRegistry& instance();

    template <typename I> void lazyPut(std::function<std::shared_ptr<I>()> factory)
    {
        auto& entry = m_entries[std::type_index(typeid(I))];
        entry.instance.reset();
        entry.factory = [factory]() -> std::shared_ptr<void> { return factory(); };
        entry.init = [](const std::shared_ptr<void>& p) {
            if constexpr (std::is_base_of_v<Service, I>) {
                auto service = std::static_pointer_cast<I>(p);
                startDetached(static_cast<Service&>(*service).onInit(), QStringLiteral("Services"),
                              QStringLiteral("Service initialisation failed"));
            }
        };
    }

    // Registers a built instance; no initialisation is started.
    template <typename I> void put(std::shared_ptr<I> instance)
    {
        auto& entry = m_entries[std::type_index(typeid(I))];
        entry.instance = std::move(instance);
        entry.factory = nullptr;
    }

    template <typename I> bool isRegistered() const
    {
        return m_entries.count(std::type_index(typeid(I))) > 0;
    }

    // The instance, built at the first lookup; null when nothing is registered.
    template <typename I> std::shared_ptr<I> find()
    {
        auto it = m_entries.find(std::type_index(typeid(I)));
        if (it == m_entries.end())
            return nullptr;
        auto& entry = it->second;
        if (!entry.instance && entry.factory) {
            entry.instance = entry.factory();
            if (entry.init)
                entry.init(entry.instance);
        }
        return std::static_pointer_cast<I>(entry.instance);
    }

    template <typename I> void remove() { m_entries.erase(std::type_index(typeid(I))); }
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> factory;
        std::function<void(const std::shared_ptr<void>&)> init;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
};
