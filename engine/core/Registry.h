// The registry: each component type describes itself once (type name, fields with defaults,
// public operations with 0 or 1 argument). Scene files, hooks, copies and the dump all go
// through these descriptions, so a field named here is a field a designer can set.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Hook.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace hf {

using json = nlohmann::json;

struct TypeInfo;

// Resolves names in scene data while a scene loads (implemented by the scene loader).
class RefResolver {
public:
    virtual ~RefResolver() = default;
    // Both return null and fill `error` when the name does not resolve.
    virtual GameObject* ResolveObject(const json& value, std::string& error) = 0;
    virtual Component* ResolveComponent(const json& value, const TypeInfo& type,
                                        std::string& error) = 0;
    virtual bool ResolveAction(const json& value, HookAction& action, std::string& error) = 0;
    virtual int ResolveLayer(const json& value, std::string& error) = 0;
};

// Maps originals to their copies while a template is copied.
class CopyMap {
public:
    virtual ~CopyMap() = default;
    virtual GameObject* Map(GameObject* original) const = 0;
    virtual Component* Map(Component* original) const = 0;
};

struct FieldContext {
    RefResolver& refs;
    Component& owner;
    std::string_view field;
};

// Optional limits a designer's value must respect (checked at load).
struct FieldLimits {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
};

// How one C++ field type reads from scene data, writes to the dump and copies.
template <class M, class Enable = void>
struct Codec;

struct FieldInfo {
    std::string name;
    std::string kind;  // for error messages and docs: "float", "object", "hook", ...
    // Returns an error message, or nullopt when the value was taken.
    std::function<std::optional<std::string>(Component&, const json&, RefResolver&)> set;
    std::function<json(const Component&)> get;
    std::function<void(const Component& from, Component& to, const CopyMap&)> copy;
    std::function<void(Component&)> bind;  // run once after creation (hooks learn their owner)
    std::string doc;                       // one line of what the field means, for the manual
    FieldLimits limits;                    // the range a designer's number must keep to
    std::string item;                      // a list's item kind ("" for other kinds)
    std::vector<std::string> choices;      // an enum's names, in their declared order
    // What the component cannot do when the scene leaves this field empty (a reference not
    // set, an empty name or list): the scene check reports an empty one with it. Empty: the
    // field may stay empty.
    std::string needed;
    // A hook field's actions, for the scene check to look at what they name.
    std::function<const EventHook*(const Component&)> hook;
};

enum class ArgKind { None, Bool, Int, Float, String, Object, Component };
const char* ArgKindName(ArgKind k);

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    const TypeInfo* argType = nullptr;  // for ArgKind::Component
    std::function<void(Component&, const HookArg&)> invoke;
    std::string doc;     // one line of what the operation does, for the manual
    FieldLimits limits;  // the range a number argument must keep to (checked at load)
    // What an argument must name on the target for the call to do anything (an animator's
    // state): returns what is wrong, or "" when the target has it. Empty: any argument will do.
    std::function<std::string(const Component& target, const HookArg& arg)> checkArg;
};

// A class-wide (static) value of the game, shown in the dump under its owner's name.
struct StaticValue {
    std::string owner;
    std::string name;
    std::function<json()> get;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<StaticValue> statics;  // the class-wide values this type owns
    std::string source;                // the .cpp that describes it, from its module folder on
    // The component keeps a flag in the settings store under its object's name, so two such
    // objects of one name, or one named like a fixed store key, share a key (scene check).
    bool savesUnderObjectName = false;

    const FieldInfo* FindField(std::string_view field) const;
    const OpInfo* FindOp(std::string_view op) const;
    bool IsA(const TypeInfo& other) const;
    // Every field, base types' first.
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
};

// ---- Codecs ---------------------------------------------------------------------------------

namespace codec_detail {
inline std::optional<std::string> checkLimits(double v, const FieldLimits& lim) {
    if (v >= lim.min && v <= lim.max) return std::nullopt;
    std::string msg = "value " + json(v).dump() + " is out of range ";
    // A limit on one side only (a price of at least 0) has no number for the other.
    if (!std::isfinite(lim.max)) return msg + "(at least " + json(lim.min).dump() + ")";
    if (!std::isfinite(lim.min)) return msg + "(at most " + json(lim.max).dump() + ")";
    return msg + "[" + json(lim.min).dump() + ", " + json(lim.max).dump() + "]";
}
}  // namespace codec_detail

template <>
struct Codec<bool> {
    static constexpr const char* kind = "bool";
    static std::optional<std::string> read(const json& v, FieldContext&, bool& out) {
        if (!v.is_boolean()) return "expected true or false";
        out = v.get<bool>();
        return std::nullopt;
    }
    static json write(const bool& v) { return v; }
};

template <>
struct Codec<int> {
    static constexpr const char* kind = "int";
    static std::optional<std::string> read(const json& v, FieldContext&, int& out) {
        if (v.is_number_float()) {
            const double d = v.get<double>();
            if (!std::isfinite(d)) return "expected a finite whole number";
            if (d != std::floor(d)) return "expected a whole number";
            if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
                return "whole number out of range";
            out = static_cast<int>(d);
            return std::nullopt;
        }
        if (v.is_number_unsigned()) {
            if (v.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return "whole number out of range";
            out = static_cast<int>(v.get<std::uint64_t>());
            return std::nullopt;
        }
        if (!v.is_number_integer()) return "expected a whole number";
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return "whole number out of range";
        out = static_cast<int>(i);
        return std::nullopt;
    }
    static json write(const int& v) { return v; }
};

template <>
struct Codec<float> {
    static constexpr const char* kind = "float";
    static std::optional<std::string> read(const json& v, FieldContext&, float& out) {
        if (!v.is_number()) return "expected a number";
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
            return "expected a finite number";
        out = static_cast<float>(d);
        return std::nullopt;
    }
    static json write(const float& v) { return std::isfinite(v) ? json(v) : json(nullptr); }
};

template <>
struct Codec<std::string> {
    static constexpr const char* kind = "string";
    static std::optional<std::string> read(const json& v, FieldContext&, std::string& out) {
        if (!v.is_string()) return "expected a string";
        out = v.get<std::string>();
        return std::nullopt;
    }
    static json write(const std::string& v) { return v; }
};

template <int N, class V>
std::optional<std::string> ReadVector(const json& v, V& out, const char* what) {
    if (!v.is_array() || v.size() != static_cast<std::size_t>(N))
        return std::string("expected ") + what;
    for (int i = 0; i < N; ++i) {
        if (!v[i].is_number()) return std::string("expected ") + what;
        const double d = v[i].get<double>();
        // A double beyond the float range would become infinity once stored.
        if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
            return "expected finite numbers within the float range";
        out[i] = static_cast<float>(d);
    }
    return std::nullopt;
}

template <>
struct Codec<Vec2> {
    static constexpr const char* kind = "vector2";
    static std::optional<std::string> read(const json& v, FieldContext&, Vec2& out) {
        return ReadVector<2>(v, out, "[x, y]");
    }
    static json write(const Vec2& v) { return json::array({v.x, v.y}); }
};

template <>
struct Codec<Vec3> {
    static constexpr const char* kind = "vector3";
    static std::optional<std::string> read(const json& v, FieldContext&, Vec3& out) {
        return ReadVector<3>(v, out, "[x, y, z]");
    }
    static json write(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
};

// Rotations are written as Euler angles in degrees [pitch, yaw, roll].
template <>
struct Codec<Quat> {
    static constexpr const char* kind = "rotation";
    static std::optional<std::string> read(const json& v, FieldContext&, Quat& out) {
        Vec3 e;
        if (auto err = ReadVector<3>(v, e, "Euler angles [pitch, yaw, roll]")) return err;
        out = EulerToQuat(e);
        return std::nullopt;
    }
    static json write(const Quat& v) {
        const Vec3 e = QuatToEuler(v);
        return json::array({e.x, e.y, e.z});
    }
};

// Colours are [r, g, b] or [r, g, b, a], each 0 to 1.
template <>
struct Codec<Vec4> {
    static constexpr const char* kind = "colour";
    static std::optional<std::string> read(const json& v, FieldContext&, Vec4& out) {
        if (v.is_array() && v.size() == 3) {
            Vec3 rgb;
            if (auto e = ReadVector<3>(v, rgb, "[r, g, b] or [r, g, b, a]")) return e;
            out = Vec4(rgb, 1.0f);
            return std::nullopt;
        }
        return ReadVector<4>(v, out, "[r, g, b] or [r, g, b, a]");
    }
    static json write(const Vec4& v) { return json::array({v.x, v.y, v.z, v.w}); }
};

template <>
struct Codec<LayerMask> {
    static constexpr const char* kind = "layer mask";
    static std::optional<std::string> read(const json& v, FieldContext& ctx, LayerMask& out);
    static json write(const LayerMask& v);
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kind = "enum";
    static std::optional<std::string> read(const json& v, FieldContext& ctx, E& out) {
        if constexpr (EnumNames<E>::kNamed) {
            if (v.is_string()) {
                for (auto& [value, name] : EnumNames<E>::names())
                    if (v.get<std::string>() == name) {
                        out = value;
                        return std::nullopt;
                    }
                std::string msg = "unknown value \"" + v.get<std::string>() + "\"; expected one of";
                for (auto& [value, name] : EnumNames<E>::names()) msg += std::string(" ") + name;
                return msg;
            }
        }
        int i = 0;
        if (auto e = Codec<int>::read(v, ctx, i)) return e;
        out = static_cast<E>(i);
        return std::nullopt;
    }
    static json write(const E& v) {
        if constexpr (EnumNames<E>::kNamed) {
            for (auto& [value, name] : EnumNames<E>::names())
                if (value == v) return name;
        }
        return static_cast<int>(v);
    }
};

template <>
struct Codec<Ref<GameObject>> {
    static constexpr const char* kind = "object";
    static std::optional<std::string> read(const json& v, FieldContext& ctx, Ref<GameObject>& out) {
        if (v.is_null()) {
            out = nullptr;
            return std::nullopt;
        }
        std::string err;
        GameObject* o = ctx.refs.ResolveObject(v, err);
        if (!o) return err;
        out = o;
        return std::nullopt;
    }
    static json write(const Ref<GameObject>& v);
    static void copy(const Ref<GameObject>& from, Ref<GameObject>& to, const CopyMap& map) {
        to = map.Map(from.get());
    }
};

template <class C>
struct Codec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr const char* kind = "component";
    static std::optional<std::string> read(const json& v, FieldContext& ctx, Ref<C>& out) {
        if (v.is_null()) {
            out = nullptr;
            return std::nullopt;
        }
        std::string err;
        Component* c = ctx.refs.ResolveComponent(v, C::StaticType(), err);
        if (!c) return err;
        out = static_cast<C*>(c);
        return std::nullopt;
    }
    static json write(const Ref<C>& v);
    static void copy(const Ref<C>& from, Ref<C>& to, const CopyMap& map) {
        to = static_cast<C*>(map.Map(static_cast<Component*>(from.get())));
    }
};

json WriteComponentRef(const Component* c);
json WriteObjectRef(const GameObject* o);
inline json Codec<Ref<GameObject>>::write(const Ref<GameObject>& v) {
    return WriteObjectRef(v.get());
}
template <class C>
json Codec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>>::write(const Ref<C>& v) {
    return WriteComponentRef(v.get());
}

template <>
struct Codec<EventHook> {
    static constexpr const char* kind = "hook";
    static std::optional<std::string> read(const json& v, FieldContext& ctx, EventHook& out);
    static json write(const EventHook& v);
    static void copy(const EventHook& from, EventHook& to, const CopyMap& map);
};

template <class X>
struct Codec<std::vector<X>> {
    static constexpr const char* kind = "list";
    static std::optional<std::string> read(const json& v, FieldContext& ctx, std::vector<X>& out) {
        if (!v.is_array()) return std::string("expected a list of ") + Codec<X>::kind;
        std::vector<X> items(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (auto e = Codec<X>::read(v[i], ctx, items[i]))
                return "item " + std::to_string(i) + ": " + *e;
        }
        out = std::move(items);
        return std::nullopt;
    }
    static json write(const std::vector<X>& v) {
        json a = json::array();
        for (const X& x : v) a.push_back(Codec<X>::write(x));
        return a;
    }
    static void copy(const std::vector<X>& from, std::vector<X>& to, const CopyMap& map) {
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) CopyValue(from[i], to[i], map);
    }
    template <class Y>
    static void CopyValue(const Y& f, Y& t, const CopyMap& map) {
        if constexpr (requires { Codec<Y>::copy(f, t, map); })
            Codec<Y>::copy(f, t, map);
        else
            t = f;
    }
};

// ---- Building a type's description ----------------------------------------------------------

template <class A>
struct ArgTraits;
template <>
struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
};
template <>
struct ArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
};
template <>
struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
};
template <>
struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
};

template <class M>
struct IsList : std::false_type {};
template <class X>
struct IsList<std::vector<X>> : std::true_type {};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M, class C>
    TypeBuilder& Field(const char* name, M C::*member, FieldLimits limits = {}) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = name;
        f.kind = Codec<M>::kind;
        f.set = [member, limits, name](Component& c, const json& v,
                                       RefResolver& refs) -> std::optional<std::string> {
            FieldContext ctx{refs, c, name};
            (void)limits;  // only numbers and vectors have limits
            M value = static_cast<C&>(c).*member;
            if (auto e = Codec<M>::read(v, ctx, value)) return e;
            if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
                if (auto e = codec_detail::checkLimits(static_cast<double>(value), limits))
                    return e;
            } else if constexpr (std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> ||
                                 std::is_same_v<M, Vec4>) {
                // A vector's limits hold for each of its components.
                for (int i = 0; i < M::length(); ++i)
                    if (auto e = codec_detail::checkLimits(static_cast<double>(value[i]), limits))
                        return e;
            }
            static_cast<C&>(c).*member = std::move(value);
            if constexpr (std::is_same_v<M, EventHook>) (static_cast<C&>(c).*member).bind(&c, name);
            return std::nullopt;
        };
        f.get = [member](const Component& c) {
            return Codec<M>::write(static_cast<const C&>(c).*member);
        };
        f.copy = [member](const Component& from, Component& to, const CopyMap& map) {
            const M& src = static_cast<const C&>(from).*member;
            M& dst = static_cast<C&>(to).*member;
            if constexpr (requires { Codec<M>::copy(src, dst, map); })
                Codec<M>::copy(src, dst, map);
            else
                dst = src;
        };
        if constexpr (std::is_same_v<M, EventHook>) {
            f.bind = [member, name](Component& c) { (static_cast<C&>(c).*member).bind(&c, name); };
            f.hook = [member](const Component& c) -> const EventHook* {
                return &(static_cast<const C&>(c).*member);
            };
        }
        f.limits = limits;
        if constexpr (IsList<M>::value) f.item = Codec<typename M::value_type>::kind;
        if constexpr (std::is_enum_v<M>) {
            if constexpr (EnumNames<M>::kNamed)
                for (auto& [value, choice] : EnumNames<M>::names()) f.choices.push_back(choice);
        }
        info_.fields.push_back(std::move(f));
        last_ = Last::Field;
        return *this;
    }

    TypeBuilder& Op(const char* name, std::function<void(T&)> fn) {
        OpInfo op;
        op.name = name;
        op.invoke = [fn](Component& c, const HookArg&) { fn(static_cast<T&>(c)); };
        info_.ops.push_back(std::move(op));
        last_ = Last::Op;
        return *this;
    }
    TypeBuilder& Op(const char* name, void (T::*fn)()) {
        return Op(name, std::function<void(T&)>([fn](T& t) { (t.*fn)(); }));
    }

    template <class A>
    TypeBuilder& Op(const char* name, std::function<void(T&, A)> fn, FieldLimits limits = {}) {
        using Arg = std::remove_cvref_t<A>;
        OpInfo op;
        op.name = name;
        op.limits = limits;
        if constexpr (std::is_pointer_v<Arg> &&
                      std::is_same_v<std::remove_pointer_t<Arg>, GameObject>) {
            op.arg = ArgKind::Object;
            op.invoke = [fn](Component& c, const HookArg& a) {
                auto* r = std::get_if<Ref<GameObject>>(&a);
                fn(static_cast<T&>(c), r ? r->get() : nullptr);
            };
        } else if constexpr (std::is_pointer_v<Arg>) {
            using C = std::remove_pointer_t<Arg>;
            static_assert(std::is_base_of_v<Component, C>);
            op.arg = ArgKind::Component;
            op.argType = &C::StaticType();
            op.invoke = [fn](Component& c, const HookArg& a) {
                auto* r = std::get_if<Ref<Component>>(&a);
                fn(static_cast<T&>(c), r ? static_cast<C*>(r->get()) : nullptr);
            };
        } else {
            op.arg = ArgTraits<Arg>::kind;
            op.invoke = [fn](Component& c, const HookArg& a) {
                const Arg* v = std::get_if<Arg>(&a);
                fn(static_cast<T&>(c), v ? *v : Arg{});
            };
        }
        info_.ops.push_back(std::move(op));
        last_ = Last::Op;
        return *this;
    }
    // A number argument may have limits, as a field does: `t.HF_OP(Buy, {0, 100})`.
    template <class A>
    TypeBuilder& Op(const char* name, void (T::*fn)(A), FieldLimits limits = {}) {
        return Op<A>(name, std::function<void(T&, A)>([fn](T& t, A a) { (t.*fn)(a); }), limits);
    }

    // A class-wide value of this type, shown in the dump under the type's name.
    template <class V>
    TypeBuilder& Static(const char* name, V* value) {
        info_.statics.push_back({info_.name, name, [value] { return Codec<V>::write(*value); }});
        last_ = Last::None;
        return *this;
    }

    // The meaning of the field or operation added just before, one line for the manual:
    // `t.HF_FIELD(speed, {0, 10}).Doc("walking speed, metres per second")`.
    TypeBuilder& Doc(const char* text) {
        if (last_ == Last::Field) info_.fields.back().doc = text;
        if (last_ == Last::Op) info_.ops.back().doc = text;
        return *this;
    }

    // The component stores a flag under its object's name (TypeInfo::savesUnderObjectName).
    TypeBuilder& SavesUnderObjectName() {
        info_.savesUnderObjectName = true;
        return *this;
    }

    // The field added just before is one the component relies on: left empty in a scene, it is
    // reported by the scene check (and so by --check and every load) with `consequence`:
    // `t.HF_FIELD(CoinText).Needs("the balance is kept but not shown")`.
    TypeBuilder& Needs(const char* consequence) {
        if (last_ == Last::Field) info_.fields.back().needed = consequence;
        return *this;
    }

    // What the argument of the operation added just before must name on its target, for the
    // scene check: `check` returns what is wrong, or "".
    TypeBuilder& ArgCheck(std::function<std::string(const T& target, const HookArg& arg)> check) {
        if (last_ == Last::Op)
            info_.ops.back().checkArg = [check](const Component& c, const HookArg& a) {
                return check(static_cast<const T&>(c), a);
            };
        return *this;
    }

private:
    enum class Last { None, Field, Op };
    TypeInfo& info_;
    Last last_ = Last::None;
};

// Builds the description of T once, from T::Describe, with `Base` as its base description.
// `source` is the describing file's path (__FILE__); the part from its module folder on is kept,
// so the manual reads the same whichever folder the game was built from.
std::string ModuleSourcePath(std::string_view source);

template <class T, class Base>
const TypeInfo& MakeTypeInfo(const char* name, const char* source = "") {
    static const TypeInfo info = [name, source] {
        TypeInfo t;
        t.name = name;
        t.source = ModuleSourcePath(source);
        if constexpr (!std::is_same_v<Base, void>) t.base = &Base::StaticType();
        if constexpr (!std::is_abstract_v<T>) t.create = [] { return std::make_unique<T>(); };
        TypeBuilder<T> b(t);
        T::Describe(b);
        return t;
    }();
    return info;
}

// Each name is written once: inside a Describe, `t.HF_FIELD(speed)` names the scene field after
// the member, `t.HF_FIELD(speed, {0, 10})` adds its limits, `t.HF_OP(Jump)` names an operation
// after the member function (`t.HF_OP(Buy, {0, 100})` limits its number argument) and
// `t.HF_STATIC(gravity)` a class-wide value. A scene name that differs from its member uses the
// explicit forms (`Field("name", &Self::member)`).
#define HF_FIELD(member, ...) Field(#member, &Self::member __VA_OPT__(, ) __VA_ARGS__)
#define HF_OP(member, ...) Op(#member, &Self::member __VA_OPT__(, ) __VA_ARGS__)
#define HF_STATIC(member) Static(#member, &Self::member)

// In the .cpp of a component: HF_DEFINE_COMPONENT(PlayerController, ::hf::Component)
#define HF_DEFINE_COMPONENT(T, BASE)                      \
    const ::hf::TypeInfo& T::StaticType() {               \
        return ::hf::MakeTypeInfo<T, BASE>(#T, __FILE__); \
    }

// The table of component types that scene files may name, and of the game's class-wide values.
class Registry {
public:
    static Registry& Get();

    template <class T>
    void Add() {
        AddType(T::StaticType());
    }
    void AddType(const TypeInfo& type);
    const TypeInfo* Find(std::string_view name) const;
    const std::map<std::string, const TypeInfo*, std::less<>>& types() const { return types_; }

    // Every class-wide value of the added types, in the order the types were added.
    const std::vector<StaticValue>& statics() const { return statics_; }

    // The store keys the game uses under fixed names ("Coins", "Posision"): a saved-state
    // flag must not be named like one.
    void AddFixedStoreKeys(std::initializer_list<const char*> keys) {
        for (const char* k : keys) fixedStoreKeys_.insert(k);
    }
    const std::set<std::string, std::less<>>& fixedStoreKeys() const { return fixedStoreKeys_; }

private:
    std::map<std::string, const TypeInfo*, std::less<>> types_;
    std::vector<StaticValue> statics_;
    std::set<std::string, std::less<>> fixedStoreKeys_;
};

// The base of every description: the enabled flag that all components share.
const TypeInfo& ComponentTypeInfo();

}  // namespace hf
