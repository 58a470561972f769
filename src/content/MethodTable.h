#pragma once
// Parameterless methods of the augmentation classes, by name, so that
// animator states can call them: each class lists its own in a table that
// points at its base class's table, and a lookup searches from the most
// derived class upwards. Entries the state bridge cannot call (a method that
// returns a value, one with type parameters of its own, a static one) are
// listed too, so that the bridge can say why it refuses them.
//
//   const MethodTable& Astronaut::Methods() {
//       static const MethodTable table("Astronaut", &Augmentation::Methods(),
//                                      {Method<&Astronaut::StartDrilling>("StartDrilling")});
//       return table;
//   }
//
// The tables are constant once built, so every engine shares them.

#include <string_view>
#include <type_traits>
#include <vector>

class Augmentation;

struct MethodEntry {
    std::string_view name;
    void (*invoke)(Augmentation&) = nullptr;  // set for an instance method that returns nothing
    bool returnsValue = false;
    bool hasTypeParameters = false;
    bool isStatic = false;
};

class MethodTable {
public:
    MethodTable(std::string_view className, const MethodTable* base, std::vector<MethodEntry> entries)
        : mClassName(className), mBase(base), mEntries(std::move(entries)) {}

    std::string_view className() const { return mClassName; }
    const MethodTable* base() const { return mBase; }

    // This class first, then each base in turn; the first class that declares
    // the name wins. `owner` (when given) is set to that class's table.
    const MethodEntry* Find(std::string_view name, const MethodTable** owner = nullptr) const {
        for (const MethodTable* t = this; t; t = t->mBase)
            for (const MethodEntry& e : t->mEntries)
                if (e.name == name) {
                    if (owner) *owner = t;
                    return &e;
                }
        return nullptr;
    }
    bool IsOrDerivesFrom(const MethodTable& other) const {
        for (const MethodTable* t = this; t; t = t->mBase)
            if (t == &other) return true;
        return false;
    }

private:
    std::string_view mClassName;
    const MethodTable* mBase;
    std::vector<MethodEntry> mEntries;
};

namespace methodtable_detail {
template <class P>
struct MemberTraits;
template <class C, class R>
struct MemberTraits<R (C::*)()> {
    using Class = C;
    using Return = R;
};
template <class C, class R>
struct MemberTraits<R (C::*)() const> {
    using Class = C;
    using Return = R;
};
template <class C, class R>
struct MemberTraits<R (C::*)() noexcept> {
    using Class = C;
    using Return = R;
};
}  // namespace methodtable_detail

// An entry for a parameterless method: an instance method (any access, the
// table is built inside its class) or a static function.
template <auto M>
MethodEntry Method(std::string_view name) {
    using P = decltype(M);
    MethodEntry e;
    e.name = name;
    if constexpr (std::is_member_function_pointer_v<P>) {
        using Traits = methodtable_detail::MemberTraits<P>;
        static_assert(std::is_base_of_v<Augmentation, typename Traits::Class>, "methods of augmentations only");
        if constexpr (std::is_void_v<typename Traits::Return>)
            e.invoke = [](Augmentation& a) { (static_cast<typename Traits::Class&>(a).*M)(); };
        else
            e.returnsValue = true;
    } else {
        static_assert(std::is_invocable_v<P>, "parameterless functions only");
        e.isStatic = true;
        e.returnsValue = !std::is_void_v<std::invoke_result_t<P>>;
    }
    return e;
}

// An entry for a method template with type parameters of its own, which no
// state can call (a template has no address until it is given its types).
inline MethodEntry GenericMethod(std::string_view name, bool returnsValue = false) {
    MethodEntry e;
    e.name = name;
    e.hasTypeParameters = true;
    e.returnsValue = returnsValue;
    return e;
}
