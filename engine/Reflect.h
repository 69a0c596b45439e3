#pragma once
// Field tables: each component kind and plain record declares its fields once,
//
//   static void Reflect(engine::Fields<LevelConfig>& f) { f.Field("targetScore", &LevelConfig::targetScore); }
//
// and scene loading, validation, the save format and the runner's state dump
// all walk that table. Members are written in declaration order (the order of
// the Field calls), which is what the save format relies on.
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

using Json = nlohmann::ordered_json;

class GameObject;
class Component;

// Thrown by a codec when a value has the wrong type; the loader adds the file,
// object path and field name in front of `what()`.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text from a file as it goes into a message: long values (a name, a whole
// list) are cut so one bad entry cannot flood the log.
inline std::string Shorten(const std::string& s, size_t max = 80) {
  if (s.size() <= max) return s;
  size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 character
  return s.substr(0, cut) + "\u2026";
}
inline std::string Shorten(const Json& j, size_t max = 80) { return Shorten(j.dump(), max); }

// A template object (a scene object tree kept out of the scene, copied on
// demand). Loaded once per file and shared.
class Template;
using TemplateRef = std::shared_ptr<const Template>;

// What a reference field needs from whoever is reading: the scene loader maps
// "#id" to the objects of the file being loaded and "@path" to template files.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  virtual GameObject* ResolveObject(const std::string& id) = 0;
  virtual TemplateRef ResolveTemplate(const std::string& path) = 0;
};

// What a reference field needs when writing: a stable name for an object.
class RefNamer {
 public:
  virtual ~RefNamer() = default;
  virtual std::string NameObject(const GameObject* go) const = 0;
};

struct ReadContext {
  RefResolver* resolver = nullptr;  // null: reference fields are rejected
};
struct WriteContext {
  const RefNamer* namer = nullptr;  // null: references are written as null
};

// What a reference field needs when a value is copied from one object tree to
// its copy: the copy's object or component for one of the original's. Targets
// outside the original tree stay as they are.
class RefMapper {
 public:
  virtual ~RefMapper() = default;
  virtual GameObject* MapObject(GameObject* go) const = 0;
  virtual Component* MapComponent(Component* c) const = 0;
};

// Names of an enumeration's values, for scenes that spell them out. Specialize
// with `static constexpr const char* names[] = {...}` indexed by value.
template <class E>
struct EnumNames;

template <class T, class = void>
struct HasReflect : std::false_type {};

template <class R>
class Fields;

template <class T>
struct HasReflect<T, std::void_t<decltype(T::Reflect(std::declval<Fields<T>&>()))>> : std::true_type {};

template <class T, class = void>
struct HasEnumNames : std::false_type {};
template <class T>
struct HasEnumNames<T, std::void_t<decltype(EnumNames<T>::names)>> : std::true_type {};

template <class T, class Enable = void>
struct Codec;

// Copies a field's value as a template copy takes it: plain values by
// assignment, references mapped into the copy.
template <class T, class Enable = void>
struct FieldCopy {
  static void Copy(const T& from, T& to, const RefMapper&) { to = from; }
};

// ---- field table ----------------------------------------------------------

struct FieldInfo {
  std::string name;
  std::function<void(void* obj, const Json& j, ReadContext& ctx)> read;
  std::function<Json(const void* obj, WriteContext& ctx)> write;
  // The member of `from` into `to`, both of the field's type.
  std::function<void(const void* from, void* to, const RefMapper& map)> copy;
  // A scene entry must give the field, and not as null (a reference must
  // point somewhere); `hint` says what to set it to.
  bool required = false;
  std::string hint;
};

struct MethodInfo {
  std::string name;
  std::function<void(void* obj)> invoke;
};

template <class R>
class Fields {
 public:
  // A parameterless operation that scene controls (button taps) may call.
  Fields& Method(const char* name, void (R::*fn)()) {
    methods_.push_back(MethodInfo{name, [fn](void* obj) { (static_cast<R*>(obj)->*fn)(); }});
    return *this;
  }
  const std::vector<MethodInfo>& methods() const { return methods_; }

  template <class M>
  Fields& Field(const char* name, M R::*member) {
    list_.push_back(FieldInfo{
        name,
        [member](void* obj, const Json& j, ReadContext& ctx) { Codec<M>::Read(j, static_cast<R*>(obj)->*member, ctx); },
        [member](const void* obj, WriteContext& ctx) { return Codec<M>::Write(static_cast<const R*>(obj)->*member, ctx); },
        [member](const void* from, void* to, const RefMapper& map) {
          FieldCopy<M>::Copy(static_cast<const R*>(from)->*member, static_cast<R*>(to)->*member, map);
        },
        false, {}});
    return *this;
  }
  // Limits for the field declared last: values outside [lo, hi] are refused
  // wherever the field is read, so a file that validates also plays. For a
  // vector field they hold for every component.
  Fields& Range(double lo, double hi) {
    FieldInfo& f = list_.back();
    f.read = [read = std::move(f.read), lo, hi](void* obj, const Json& j, ReadContext& ctx) {
      auto check = [&](const Json& v) {
        if (v.is_number() && !(v.get<double>() >= lo && v.get<double>() <= hi))
          throw FieldError(Shorten(v) + " is outside the allowed range " + RangeText(lo, hi));
      };
      // A vector's own reader comes first: it names a component beyond
      // float range, or the wrong shape, better than a range would.
      if (j.is_array()) {
        read(obj, j, ctx);
        for (const Json& v : j) check(v);
        return;
      }
      check(j);
      read(obj, j, ctx);
    };
    return *this;
  }
  // The field declared last must be given in every scene entry of the
  // component, and not as null. The scene loader checks it; `hint` ends the
  // message ("point it at the Slider that shows the run").
  Fields& Required(const char* hint = "") {
    list_.back().required = true;
    list_.back().hint = hint;
    return *this;
  }
  // Pulls in the fields of a base class, first.
  template <class B>
  Fields& Base() {
    static_assert(std::is_base_of_v<B, R>);
    for (const FieldInfo& f : Fields<B>::Of().list()) {
      list_.push_back(FieldInfo{
          f.name,
          [read = f.read](void* obj, const Json& j, ReadContext& ctx) {
            read(static_cast<B*>(static_cast<R*>(obj)), j, ctx);
          },
          [write = f.write](const void* obj, WriteContext& ctx) {
            return write(static_cast<const B*>(static_cast<const R*>(obj)), ctx);
          },
          [copy = f.copy](const void* from, void* to, const RefMapper& map) {
            copy(static_cast<const B*>(static_cast<const R*>(from)), static_cast<B*>(static_cast<R*>(to)), map);
          },
          f.required, f.hint});
    }
    for (const MethodInfo& m : Fields<B>::Of().methods())
      methods_.push_back(MethodInfo{m.name, [inv = m.invoke](void* obj) { inv(static_cast<B*>(static_cast<R*>(obj))); }});
    return *this;
  }
  const std::vector<FieldInfo>& list() const { return list_; }
  const FieldInfo* Find(const std::string& name) const {
    for (const auto& f : list_)
      if (f.name == name) return &f;
    return nullptr;
  }

  // The table of R, built once.
  static const Fields& Of() {
    static const Fields table = [] {
      Fields f;
      if constexpr (HasReflect<R>::value) R::Reflect(f);
      return f;
    }();
    return table;
  }

 private:
  static std::string RangeText(double lo, double hi) {
    auto num = [](double x) {
      return x == std::floor(x) && std::fabs(x) < 1e15 ? std::to_string(static_cast<long long>(x)) : Json(x).dump();
    };
    return num(lo) + ".." + num(hi);
  }
  std::vector<FieldInfo> list_;
  std::vector<MethodInfo> methods_;
};

// ---- plain records ----------------------------------------------------------

// Record -> JSON object with one member per field, in declaration order.
template <class R>
Json ToJson(const R& record, WriteContext ctx = {}) {
  Json j = Json::object();
  for (const FieldInfo& f : Fields<R>::Of().list()) j[f.name] = f.write(&record, ctx);
  return j;
}

// The compact text form: no white space between tokens.
template <class R>
std::string ToJsonText(const R& record) {
  return ToJson(record).dump();
}

// Reads the members that are present; missing members keep the values the
// record already holds (its constructor values for a fresh record). Unknown
// members are ignored so older builds can read newer saves.
template <class R>
void FromJson(const Json& j, R& record, ReadContext ctx = {}) {
  if (!j.is_object()) throw FieldError("expected a JSON object");
  for (const FieldInfo& f : Fields<R>::Of().list()) {
    auto it = j.find(f.name);
    if (it == j.end()) continue;
    try {
      f.read(&record, *it, ctx);
    } catch (const FieldError& e) {
      throw FieldError("member \"" + f.name + "\": " + e.what());
    }
  }
}

// ---- codecs -----------------------------------------------------------------

namespace detail {
[[noreturn]] inline void Expected(const char* what, const Json& got) {
  throw FieldError(std::string("expected ") + what + ", got " + Shorten(got));
}
inline float ReadFloat(const Json& j) {
  if (!j.is_number()) Expected("a number", j);
  // Beyond float range the value would turn into infinity.
  if (std::fabs(j.get<double>()) > FLT_MAX) Expected("a number within float range", j);
  return j.get<float>();
}
}  // namespace detail

template <>
struct Codec<int> {
  static void Read(const Json& j, int& v, ReadContext&) {
    if (!j.is_number_integer()) detail::Expected("an integer", j);
    // Above the signed 64-bit range the number is held unsigned and would
    // read back wrapped (18446744073709551615 as -1).
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) detail::Expected("a 32-bit integer", j);
    const auto x = j.get<int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) detail::Expected("a 32-bit integer", j);
    v = static_cast<int>(x);
  }
  static Json Write(const int& v, WriteContext&) { return v; }
};
template <>
struct Codec<float> {
  static void Read(const Json& j, float& v, ReadContext&) { v = detail::ReadFloat(j); }
  static Json Write(const float& v, WriteContext&) { return v; }
};
template <>
struct Codec<bool> {
  static void Read(const Json& j, bool& v, ReadContext&) {
    if (!j.is_boolean()) detail::Expected("true or false", j);
    v = j.get<bool>();
  }
  static Json Write(const bool& v, WriteContext&) { return v; }
};
template <>
struct Codec<std::string> {
  static void Read(const Json& j, std::string& v, ReadContext&) {
    if (!j.is_string()) detail::Expected("a string", j);
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <int N, class V>
struct VecCodec {
  static void Read(const Json& j, V& v, ReadContext&) {
    if (!j.is_array() || j.size() != N) detail::Expected(N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[x, y, z, w]", j);
    for (int i = 0; i < N; ++i) v[i] = detail::ReadFloat(j[i]);
  }
  static Json Write(const V& v, WriteContext&) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};
template <>
struct Codec<Vector2> : VecCodec<2, Vector2> {};
template <>
struct Codec<Vector3> : VecCodec<3, Vector3> {};
template <>
struct Codec<Vector4> : VecCodec<4, Vector4> {};
template <>
struct Codec<Vector2Int> {
  static void Read(const Json& j, Vector2Int& v, ReadContext& ctx) {
    if (!j.is_array() || j.size() != 2) detail::Expected("[x, y] integers", j);
    Codec<int>::Read(j[0], v.x, ctx);
    Codec<int>::Read(j[1], v.y, ctx);
  }
  static Json Write(const Vector2Int& v, WriteContext&) { return Json::array({v.x, v.y}); }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
  static void Read(const Json& j, Color& c, ReadContext&);
  static Json Write(const Color& c, WriteContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& j, E& v, ReadContext&) {
    if (j.is_number_integer()) {
      // A named enumeration has no values past its names for the game to handle.
      if constexpr (HasEnumNames<E>::value) {
        const auto i = j.get<int64_t>();
        if (i < 0 || i >= static_cast<int64_t>(std::size(EnumNames<E>::names)))
          throw FieldError(Shorten(j) + " is outside the allowed range 0.." + std::to_string(std::size(EnumNames<E>::names) - 1) +
                           "; or name the value, one of " + AllNames());
      }
      v = static_cast<E>(j.get<int>());
      return;
    }
    if constexpr (HasEnumNames<E>::value) {
      if (j.is_string()) {
        int i = 0;
        for (const char* n : EnumNames<E>::names) {
          if (j.get<std::string>() == n) {
            v = static_cast<E>(i);
            return;
          }
          ++i;
        }
        throw FieldError("unknown value " + Shorten(j) + "; use one of " + AllNames());
      }
    }
    detail::Expected("an enumeration value", j);
  }
  static std::string AllNames() {
    std::string all;
    if constexpr (HasEnumNames<E>::value)
      for (const char* n : EnumNames<E>::names) all += std::string(all.empty() ? "" : ", ") + n;
    return all;
  }
  static Json Write(const E& v, WriteContext&) {
    if constexpr (HasEnumNames<E>::value) {
      const auto i = static_cast<size_t>(v);
      if (i < std::size(EnumNames<E>::names)) return EnumNames<E>::names[i];
    }
    return static_cast<int>(v);
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) detail::Expected("a list", j);
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<T>::Read(j[i], out[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("entry " + std::to_string(i) + ": " + e.what());
      }
    }
    v = std::move(out);
  }
  static Json Write(const std::vector<T>& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const T& x : v) a.push_back(Codec<T>::Write(x, ctx));
    return a;
  }
};

template <class R>
struct Codec<R, std::enable_if_t<HasReflect<R>::value && !std::is_base_of_v<Component, R>>> {
  static void Read(const Json& j, R& v, ReadContext& ctx) { FromJson(j, v, ctx); }
  static Json Write(const R& v, WriteContext& ctx) { return ToJson(v, ctx); }
};

// Object and component references are written "#id" in scene files; a
// component reference picks the first component of that type on the object.
namespace detail {
GameObject* ReadObjectRef(const Json& j, ReadContext& ctx);
Component* FirstComponentMatching(GameObject* go, bool (*match)(Component*));
std::string TypeNameOf(const std::type_info& type);
Json WriteObjectRef(const GameObject* go, WriteContext& ctx);
const GameObject* OwnerOf(const Component* c);
}  // namespace detail

template <class T>
struct Codec<Ref<T>> {
  static void Read(const Json& j, Ref<T>& v, ReadContext& ctx) {
    GameObject* go = detail::ReadObjectRef(j, ctx);
    if constexpr (std::is_same_v<T, GameObject>) {
      v = go;
    } else {
      if (!go) {
        v = nullptr;
        return;
      }
      T* c = dynamic_cast<T*>(
          detail::FirstComponentMatching(go, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }));
      if (!c) throw FieldError("object " + Shorten(j) + " has no " + detail::TypeNameOf(typeid(T)) + " component; add one or point the field at another object");
      v = c;
    }
  }
  static Json Write(const Ref<T>& v, WriteContext& ctx) {
    if constexpr (std::is_same_v<T, GameObject>) {
      return detail::WriteObjectRef(v.get(), ctx);
    } else {
      return detail::WriteObjectRef(v ? detail::OwnerOf(v.get()) : nullptr, ctx);
    }
  }
};

template <class T>
struct FieldCopy<std::vector<T>> {
  static void Copy(const std::vector<T>& from, std::vector<T>& to, const RefMapper& map) {
    // Fresh entries, as reading a list makes them.
    std::vector<T> out(from.size());
    for (size_t i = 0; i < from.size(); ++i) FieldCopy<T>::Copy(from[i], out[i], map);
    to = std::move(out);
  }
};
template <class R>
struct FieldCopy<R, std::enable_if_t<HasReflect<R>::value && !std::is_base_of_v<Component, R>>> {
  static void Copy(const R& from, R& to, const RefMapper& map) {
    for (const FieldInfo& f : Fields<R>::Of().list()) f.copy(&from, &to, map);
  }
};
template <class T>
struct FieldCopy<Ref<T>> {
  static void Copy(const Ref<T>& from, Ref<T>& to, const RefMapper& map) {
    if constexpr (std::is_same_v<T, GameObject>) {
      to = map.MapObject(from.get());
    } else {
      T* c = from.get();
      to = c ? dynamic_cast<T*>(map.MapComponent(c)) : nullptr;
    }
  }
};

template <>
struct Codec<TemplateRef> {
  static void Read(const Json& j, TemplateRef& v, ReadContext& ctx);
  static Json Write(const TemplateRef& v, WriteContext& ctx);
};

// ---- component registry ----------------------------------------------------

struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> create;
  const std::vector<FieldInfo>* fields;
  const std::vector<MethodInfo>* methods;
  int executionOrder = 0;  // lower runs Awake first within a freshly loaded scene
  unsigned moments = ~0u;  // the per-step moments the type overrides (Moment bits)
};

// Per-step moments a component type overrides, so passes skip the others.
enum Moment : unsigned { kMomentFixedUpdate = 1u, kMomentUpdate = 2u, kMomentLateUpdate = 4u };
template <class T>
constexpr unsigned MomentsOf() {
  // Not overridden: the name still denotes the member of Component itself.
  using Plain = void (Component::*)();
  unsigned m = 0;
  if (!std::is_same_v<decltype(&T::FixedUpdate), Plain>) m |= kMomentFixedUpdate;
  if (!std::is_same_v<decltype(&T::Update), Plain>) m |= kMomentUpdate;
  if (!std::is_same_v<decltype(&T::LateUpdate), Plain>) m |= kMomentLateUpdate;
  return m;
}

template <class T, class = void>
struct ExecutionOrderOf {
  static constexpr int value = 0;
};
template <class T>
struct ExecutionOrderOf<T, std::void_t<decltype(T::kExecutionOrder)>> {
  static constexpr int value = T::kExecutionOrder;
};

class ComponentRegistry {
 public:
  static void Add(ComponentType t);
  static const ComponentType* Find(const std::string& name);
  static const ComponentType* Find(const std::type_index& type);
  static const std::vector<ComponentType>& All();
};

// Each library lists its component types in its own RegisterComponents()
// (engine/Registration.cpp, framework/Registration.cpp, ...), and
// app/GameComponents.cpp calls those for the whole game: a static registrar
// in a library's .cpp would be dropped by the linker with the object file
// nobody references. Registering the same type under the same name again is
// a no-op, so a set-up may run twice.
template <class T>
void RegisterComponent(const char* name) {
  ComponentRegistry::Add(ComponentType{name, std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(new T()); },
                                       &Fields<T>::Of().list(), &Fields<T>::Of().methods(),
                                       ExecutionOrderOf<T>::value, MomentsOf<T>()});
}

template <class T>
struct ComponentRegistrar {
  explicit ComponentRegistrar(const char* name) { RegisterComponent<T>(name); }
};

}  // namespace engine

// For a component defined in an executable's own sources (a test's probe),
// which the linker always keeps: registered before main.
#define CROWDIG_REGISTER_AT_START(T) \
  static const ::engine::ComponentRegistrar<T> crowdig_registrar_##T(#T)
// Library code registers in its RegisterComponents(); the old static form
// would be dropped silently, so it is refused where it is written.
#define CROWDIG_REGISTER_COMPONENT(T) \
  static_assert(false, "list " #T " in the library's RegisterComponents() (Registration.cpp)")
#define CROWDIG_REGISTER_COMPONENT_AS(T, NAME) CROWDIG_REGISTER_COMPONENT(T)
#define CROWDIG_REGISTER_COMPONENT_NS(NS, T) CROWDIG_REGISTER_COMPONENT(T)
