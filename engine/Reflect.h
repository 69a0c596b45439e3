#pragma once
// Field tables: each component kind and plain record declares its fields once,
//
//   static void Reflect(engine::Fields<LevelConfig>& f);  // in the class
//   void LevelConfig::Reflect(engine::Fields<LevelConfig>& f) { f.Field("targetScore", &LevelConfig::targetScore); }
//
// and scene loading, validation, the save format and the runner's state dump
// all walk that table. Members are written in declaration order (the order of
// the Field calls), which is what the save format relies on.
//
// This header only declares the table and the JSON type, so a component
// header costs its includers nothing of the JSON library. The Reflect() body
// goes in the component's .cpp, which includes engine/FieldCodecs.h (the
// codecs and the bodies of Field, Range and Base).
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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
std::string Shorten(const Json& j, size_t max = 80);  // its compact text, cut the same way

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

namespace detail {
// A type as messages name it: its registered component name, else its C++ name.
std::string TypeNameOf(const std::type_info& type);
}  // namespace detail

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

  // Reading, writing and copying the member go through its Codec and
  // FieldCopy; the bodies are in engine/FieldCodecs.h, which the file that
  // defines R::Reflect includes.
  template <class M>
  Fields& Field(const char* name, M R::*member);
  // Limits for the field declared last: values outside [lo, hi] are refused
  // wherever the field is read, so a file that validates also plays. For a
  // vector field they hold for every component.
  Fields& Range(double lo, double hi);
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
  Fields& Base();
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
  static std::string RangeText(double lo, double hi);
  std::vector<FieldInfo> list_;
  std::vector<MethodInfo> methods_;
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
