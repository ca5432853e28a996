#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/database.hpp"

namespace rk {

// A value that is only reached while holding its own mutex. The mutex is
// recursive so that the command dispatcher can take it without waiting and
// hold it around a command whose own lock() then nests inside.
template <class T>
class Guarded {
public:
    explicit Guarded(T value) : value_(std::move(value)) {}

    class Lock {
    public:
        explicit Lock(Guarded& owner) : lock_(owner.mutex_), value_(&owner.value_) {}
        Lock(Guarded& owner, std::try_to_lock_t)
            : lock_(owner.mutex_, std::try_to_lock), value_(lock_.owns_lock() ? &owner.value_ : nullptr) {}
        T& operator*() const { return *value_; }
        T* operator->() const { return value_; }
        // Whether a try_lock() took the lock.
        explicit operator bool() const { return value_ != nullptr; }
        // Gives the lock up before the scope ends (e.g. card images are
        // removed only after the change is committed and the lock released).
        void release() {
            lock_.unlock();
            value_ = nullptr;
        }

    private:
        std::unique_lock<std::recursive_mutex> lock_;
        T* value_;
    };

    Lock lock() { return Lock(*this); }
    // Takes the lock only when it is free at once (or already held by this
    // thread); test the result before use.
    Lock try_lock() { return Lock(*this, std::try_to_lock); }

private:
    std::recursive_mutex mutex_;
    T value_;
};

// The library listing last built (library/video_listing), kept for as long
// as its stamp says nothing was written since: each form the page asked for,
// empty until asked (a built one is never empty).
struct CachedListing {
    WriteStamp stamp;
    std::string records;
    std::string columns;
    std::size_t count = 0;
};

// The one state record of a run, shared by every command that needs it.
// `db` and `startup_warnings` have separate locks that are never held together.
struct ProgramState {
    ProgramState(std::filesystem::path folder, Database connection, std::vector<std::string> warnings)
        : data_folder(std::move(folder)), db(std::move(connection)), startup_warnings(std::move(warnings)) {}

    const std::filesystem::path data_folder;
    Guarded<Database> db;
    // Reached only while holding `db`.
    std::optional<CachedListing> listing;
    Guarded<std::vector<std::string>> startup_warnings;
};

// Hands the start-up warnings out once; later calls answer an empty list.
std::vector<std::string> take_startup_warnings(ProgramState& state);

}  // namespace rk
