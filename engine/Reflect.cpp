/*
 * Reads colours, object references and template references from JSON, writes the two kinds of
 * reference back, and keeps the registry of component types. A reference is a string whose first
 * character gives its kind, "#" for an object and "@" for a template; the rest goes to the
 * resolver in the read context, without which a non-null reference is refused. Registered types
 * sit in one list in order of registration, and two indexes hold positions in it. TypeNameOf draws
 * on that registry too, so a registered type goes by its scene name.
 */
#include "engine/Reflect.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <stdexcept>

#include "engine/Component.h"
#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"
#include "engine/Template.h"

namespace engine {

std::string Shorten(const Json& j, size_t max) { return Shorten(j.dump(), max); }

void Codec<Color>::Read(const Json& j, Color& c, ReadContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
        std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); })) {
      // The digits were checked above, so strtol cannot fail here. "#FF8000" gives 255/255 = 1,
      // 128/255 = about 0.502 and 0, with alpha 1 because no fourth pair follows.
      auto byte = [&](size_t at) { return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f; };
      c = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
      return;
    }
    throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Shorten(j));
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) detail::Expected("a colour [r, g, b] or [r, g, b, a]", j);
  c = Color(detail::ReadFloat(j[0]), detail::ReadFloat(j[1]), detail::ReadFloat(j[2]),
            j.size() == 4 ? detail::ReadFloat(j[3]) : 1.0f);
}

namespace detail {

GameObject* ReadObjectRef(const Json& j, ReadContext& ctx) {
  if (j.is_null()) return nullptr;
  // The string test must come first, since get<std::string> throws on other JSON types; the size
  // test refuses a bare "#".
  if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '#')
    Expected("an object reference \"#id\" or null", j);
  if (!ctx.resolver) throw FieldError("object references are not allowed here");
  GameObject* go = ctx.resolver->ResolveObject(j.get<std::string>().substr(1));
  if (!go) throw FieldError("no object with id " + Shorten(j) + " in this file; give the target object that \"id\" or fix the reference");
  return go;
}

// Goes by the order of components(), so the earliest match wins; go must not be null.
Component* FirstComponentMatching(GameObject* go, bool (*match)(Component*)) {
  for (const auto& c : go->components())
    if (match(c.get())) return c.get();
  return nullptr;
}

std::string TypeNameOf(const std::type_info& type) {
  if (const ComponentType* t = ComponentRegistry::Find(std::type_index(type))) return t->name;
  int status = 0;
  // The demangled name is allocated with malloc, so it is copied into out before being freed; on
  // failure dm is null, which free accepts.
  char* dm = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && dm ? dm : type.name();
  std::free(dm);
  return out;
}

Json WriteObjectRef(const GameObject* go, WriteContext& ctx) {
  // ReadObjectRef turns this null back into a null pointer.
  if (!go || !ctx.namer) return nullptr;
  return ctx.namer->NameObject(go);
}

const GameObject* OwnerOf(const Component* c) { return c ? &c->gameObject() : nullptr; }

}  // namespace detail

void Codec<TemplateRef>::Read(const Json& j, TemplateRef& v, ReadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '@')
    detail::Expected("a template reference \"@templates/name.json\" or null", j);
  if (!ctx.resolver) throw FieldError("template references are not allowed here");
  v = ctx.resolver->ResolveTemplate(j.get<std::string>().substr(1));
}

Json Codec<TemplateRef>::Write(const TemplateRef& v, WriteContext&) {
  if (!v) return nullptr;
  return "@" + v->file();
}

namespace {
std::vector<ComponentType>& Types() {
  static std::vector<ComponentType> types;
  return types;
}
// Indexes into Types(), by scene name and by C++ type: every built component
// asks both, and a game registers about a hundred types.
std::unordered_map<std::string, size_t>& ByName() {
  static std::unordered_map<std::string, size_t> index;
  return index;
}
std::unordered_map<std::type_index, size_t>& ByType() {
  static std::unordered_map<std::type_index, size_t> index;
  return index;
}
}  // namespace

void ComponentRegistry::Add(ComponentType t) {
  if (const ComponentType* known = Find(t.name)) {
    // A second set-up registers the same list again; two types under one
    // scene name would make scenes build whichever came first.
    if (known->type == t.type) return;
    throw std::logic_error("component name \"" + t.name + "\" is registered for two different types; rename one");
  }
  // Both indexes take the list's size before the push, which is the new entry's position: with two
  // types registered, the third gets 2.
  ByName().emplace(t.name, Types().size());
  // emplace leaves an existing entry alone, so a C++ type registered under a second name is still
  // found by type under its first.
  ByType().emplace(t.type, Types().size());
  Types().push_back(std::move(t));
}

const ComponentType* ComponentRegistry::Find(const std::string& name) {
  auto it = ByName().find(name);
  // The pointer goes into the vector, so a later Add that makes it grow invalidates it; the stored
  // positions stay good.
  return it == ByName().end() ? nullptr : &Types()[it->second];
}

const ComponentType* ComponentRegistry::Find(const std::type_index& type) {
  auto it = ByType().find(type);
  return it == ByType().end() ? nullptr : &Types()[it->second];
}

const std::vector<ComponentType>& ComponentRegistry::All() { return Types(); }

}  // namespace engine
