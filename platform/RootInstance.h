#pragma once

// The one `Service` that the composition root built, for code that Qt creates without arguments. The root
// registers it while it lives; this never builds anything.
template <typename Service>
class RootInstance {
public:
    static Service& get() { return *s_instance; }
    static bool exists() { return s_instance != nullptr; }
    static void set(Service* instance) { s_instance = instance; }
    // Only the instance registered now is unregistered: a later root may have taken its place.
    static void clear(Service* instance) {
        if (s_instance == instance)
            s_instance = nullptr;
    }

private:
    static inline Service* s_instance = nullptr;
};
