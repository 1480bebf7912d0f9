#pragma once
// One service of the game, owned by one object and reached by the rest of the program through
// the name (a global pointer) it is bound to. The name points at the service exactly while the
// slot holds it: made or adopted sets it, reset clears it before the service is freed, so nothing
// reaches a service while its destructor runs. The owner keeps the slots as members and frees
// them in its teardown's order; a slot still holding a service frees it in its own destructor.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class T> class znOwned {
public:
    explicit znOwned(T*& name) : name_(name) {}
    ~znOwned() { reset(); }
    znOwned(const znOwned&) = delete;
    znOwned& operator=(const znOwned&) = delete;

    // The service made anew (the one held before is freed first); null when memory runs out.
    template <class... Args> T* make(Args&&... args) {
        reset();
        // Plain records take their fields in braces; classes their constructor's arguments.
        if constexpr (std::is_aggregate_v<T>)
            own_.reset(new (std::nothrow) T{std::forward<Args>(args)...});
        else
            own_.reset(new (std::nothrow) T(std::forward<Args>(args)...));
        name_ = own_.get();
        return name_;
    }
    void adopt(std::unique_ptr<T> service) {
        reset();
        own_ = std::move(service);
        name_ = own_.get();
    }
    void reset() {
        name_ = nullptr;
        own_.reset();
    }
    T* get() const { return own_.get(); }
    explicit operator bool() const { return own_ != nullptr; }

private:
    std::unique_ptr<T> own_;
    T*& name_;
};

// What a consumer made before a service keeps of it: the owner's slot, read at every use (null
// while the slot is empty), so that a service made later, or made anew, is the one reached; or a
// service given outright (tests, which own their services themselves). Never owns.
template <class T> class znServiceRef {
public:
    znServiceRef() = default;
    znServiceRef(T* service) : service_(service) {}
    znServiceRef(const znOwned<T>& slot) : slot_(&slot) {}
    T* get() const { return slot_ ? slot_->get() : service_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    const znOwned<T>* slot_ = nullptr;
    T* service_ = nullptr;
};
