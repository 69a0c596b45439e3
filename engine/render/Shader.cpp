/*
 * Turns a vertex and fragment text into one linked GL program per pass, then feeds that pass its
 * uniforms. Load reads the two files and hands them to FromSource, which reads the pass states,
 * inlines includes, compiles and links, and records the active uniforms by name. Failures come
 * back as a null result with the reason in *error. Use must run before the setters and
 * ApplyMaterial: they look names up in the current pass, while GL writes to the bound program.
 */
#include "engine/render/Shader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

bool ReadText(const std::string& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  // An empty file inserts nothing and sets the fail bit on s, but s.str() is then simply empty and
  // the read still succeeds.
  s << f.rdbuf();
  *out = s.str();
  return true;
}

// Inlines `#include "x"` lines (one level deep is all the shaders need) and
// keeps error line numbers pointing into the including file.
bool ResolveIncludes(const std::string& label, const std::string& text, const std::string& dir, std::string* out,
                     std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  std::ostringstream res;
  while (std::getline(in, line)) {
    ++lineNo;
    const size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line.compare(start, 8, "#include") == 0) {
      // A missing first quote passes its npos on to q2, so the one test below catches either quote
      // missing.
      const size_t q1 = line.find('"', start), q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
      if (q2 == std::string::npos) {
        *error = label + ":" + std::to_string(lineNo) + ": write includes as #include \"file.glsl\"";
        return false;
      }
      // For `#include "a.glsl"` q1 is 9 and q2 is 16, giving the 6 characters between them.
      const std::string file = line.substr(q1 + 1, q2 - q1 - 1);
      std::string body;
      if (!ReadText(dir + "/" + file, &body)) {
        *error = label + ":" + std::to_string(lineNo) + ": cannot read included " + dir + "/" + file +
                 "; check the name";
        return false;
      }
      res << "#line 1\n" << body << "\n#line " << lineNo + 1 << "\n";
    } else {
      res << line << "\n";
    }
  }
  *out = res.str();
  return true;
}

// Works on the fragment text before includes are inlined, so line numbers match the file and
// markers inside included files do not count.
bool ParsePasses(const std::string& label, const std::string& fragment, std::vector<PassState>* passes,
                 std::string* error) {
  std::istringstream in(fragment);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const size_t at = line.find("// @pass");
    if (at == std::string::npos) continue;
    // Skips the 8 characters of the marker; what follows the number goes to PassState::Parse.
    std::istringstream words(line.substr(at + 8));
    int index = -1;
    if (!(words >> index) || index < 0 || index > 15) {
      *error = label + ":" + std::to_string(lineNo) + ": '// @pass' needs a pass number 0..15 first";
      return false;
    }
    // A pass number must equal its position in the vector, because FromSource uses that position
    // both to pick the state and to define PASS_<n>. A second pass 0 finds size 1 and is rejected.
    if (index != static_cast<int>(passes->size())) {
      *error = label + ":" + std::to_string(lineNo) + ": pass " + std::to_string(index) +
               " is out of order; number passes 0, 1, 2... in sequence";
      return false;
    }
    std::string rest;
    std::getline(words, rest);
    PassState state;
    std::string why;
    if (!state.Parse(rest, &why)) {
      *error = label + ":" + std::to_string(lineNo) + ": " + why;
      return false;
    }
    passes->push_back(state);
  }
  // A shader without markers still gets one default pass, so a loaded shader has at least pass 0.
  if (passes->empty()) passes->push_back(PassState{});
  return true;
}

GLuint Compile(GLenum stage, const std::string& label, int pass, const std::string& body, std::string* error) {
  const std::string source = "#version 300 es\n#define PASS_" + std::to_string(pass) +
                             "\nprecision highp float;\nprecision highp int;\n#line 1\n" + body;
  const GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // GL's length includes the terminating zero. At least one byte is kept for an empty log, and
    // c_str() below stops at the first zero.
    std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    *error = label + " (pass " + std::to_string(pass) + ") does not compile; fix the GLSL ES 3.00 there: " +
             log.c_str();
    glDeleteShader(s);
    // GL never hands out 0 as a shader name, so callers can test for it as failure.
    return 0;
  }
  return s;
}

}  // namespace

std::unique_ptr<Shader> Shader::Load(const std::string& dir, const std::string& name, std::string* error) {
  std::string vert, frag, sink;
  // A caller may pass null; the local string then takes the message, so the code below can write
  // *error unchecked.
  error = error ? error : &sink;
  const std::string vpath = dir + "/" + name + ".vert", fpath = dir + "/" + name + ".frag";
  if (!ReadText(vpath, &vert)) {
    *error = "cannot read shader " + vpath + "; the material's shader name must match a .vert/.frag pair there";
    return nullptr;
  }
  if (!ReadText(fpath, &frag)) {
    *error = "cannot read shader " + fpath + "; every shader needs both a .vert and a .frag file";
    return nullptr;
  }
  return FromSource(name, vert, frag, dir, error);
}

std::unique_ptr<Shader> Shader::FromSource(const std::string& name, const std::string& vertexText,
                                           const std::string& fragmentText, const std::string& dir,
                                           std::string* error) {
  std::string sink;
  error = error ? error : &sink;
  GraphicsContext* ctx = GraphicsContext::Current();
  const std::string vlabel = dir + "/" + name + ".vert", flabel = dir + "/" + name + ".frag";
  if (!ctx) {
    *error = "shader " + name + " needs a current graphics context; create one before loading shaders";
    return nullptr;
  }
  std::vector<PassState> states;
  std::string vert, frag;
  // Stops at the first step that fails, so *error holds that step's message.
  if (!ParsePasses(flabel, fragmentText, &states, error) ||
      !ResolveIncludes(vlabel, vertexText, dir, &vert, error) ||
      !ResolveIncludes(flabel, fragmentText, dir, &frag, error)) {
    return nullptr;
  }
  // From here on an early return destroys this object, and its destructor frees the programs of
  // the passes already built.
  std::unique_ptr<Shader> shader(new Shader());
  shader->name_ = name;
  shader->generation_ = ctx->generation();
  for (int p = 0; p < static_cast<int>(states.size()); ++p) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vlabel, p, vert, error);
    if (!vs) return nullptr;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, flabel, p, frag, error);
    if (!fs) {
      // No program holds the vertex shader yet, so it must be freed by hand.
      glDeleteShader(vs);
      return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL releases it once the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    Pass pass;
    pass.program = program;
    pass.state = states[p];
    shader->passes_.push_back(pass);  // owned now, freed by ~Shader on failure
    if (!ok) {
      GLint len = 0;
      glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
      std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
      glGetProgramInfoLog(program, len, nullptr, log.data());
      *error = vlabel + " + " + flabel + " (pass " + std::to_string(p) +
               ") do not link; make the outputs of the .vert match the inputs of the .frag: " + log.c_str();
      return nullptr;
    }
    // Only active uniforms are listed. One the GLSL compiler dropped as unused is missing from the
    // table, and its setter returns false.
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      char buf[256];
      GLsizei len = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(program, static_cast<GLuint>(i), sizeof buf, &len, &size, &type, buf);
      std::string uname(buf, static_cast<size_t>(len));
      const int location = glGetUniformLocation(program, uname.c_str());
      // GL names an array by its first element: "weights[0]" is stored as "weights", and its
      // location is that of element 0.
      if (const size_t br = uname.find('['); br != std::string::npos) uname.resize(br);
      shader->passes_.back().uniforms[uname] = Uniform{location, type};
    }
  }
  return shader;
}

Shader::~Shader() {
  GraphicsContext* ctx = GraphicsContext::Current();
  // Program names belong to the context that made them. Under a later generation the same number
  // could be another program, so nothing is deleted then.
  if (!ctx || ctx->generation() != generation_) return;
  for (const Pass& p : passes_) glDeleteProgram(p.program);
}

void Shader::Use(int pass) {
  // Clamps instead of failing: with 3 passes, -1 selects 0 and 7 selects 2.
  current_ = pass < 0 ? 0 : (pass >= passCount() ? passCount() - 1 : pass);
  glUseProgram(passes_[current_].program);
  passes_[current_].state.Apply();
}

const Shader::Uniform* Shader::Find(const std::string& uniform) const {
  const auto& u = passes_[current_].uniforms;
  auto it = u.find(uniform);
  return it == u.end() ? nullptr : &it->second;
}

bool Shader::HasUniform(const std::string& uniform) const { return Find(uniform) != nullptr; }

// The call must match the type declared in the shader, or GL raises an error and leaves the
// uniform unchanged. Surplus components are dropped, and types not listed, such as samplers, are
// ignored. Integers and bools truncate, so 2.7 becomes 2 and 0.5 becomes false.
void Shader::SetFromVector(const Uniform& u, const Vector4& v) {
  switch (u.type) {
    case GL_FLOAT: glUniform1f(u.location, v.x); break;
    case GL_FLOAT_VEC2: glUniform2f(u.location, v.x, v.y); break;
    case GL_FLOAT_VEC3: glUniform3f(u.location, v.x, v.y, v.z); break;
    case GL_FLOAT_VEC4: glUniform4f(u.location, v.x, v.y, v.z, v.w); break;
    case GL_INT:
    case GL_BOOL: glUniform1i(u.location, static_cast<int>(v.x)); break;
    default: break;
  }
}

// On a vec3 uniform this writes (v, 0, 0). True means the name exists, even if its type is
// ignored.
bool Shader::SetFloat(const std::string& uniform, float v) {
  const Uniform* u = Find(uniform);
  if (u) SetFromVector(*u, Vector4(v, 0, 0, 0));
  return u != nullptr;
}

bool Shader::SetVector(const std::string& uniform, const Vector4& v) {
  const Uniform* u = Find(uniform);
  if (u) SetFromVector(*u, v);
  return u != nullptr;
}

bool Shader::SetMatrix(const std::string& uniform, const Matrix4& m) {
  const Uniform* u = Find(uniform);
  // No transpose is asked for because glm stores matrices by column, as GL expects. A uniform of
  // another type is left alone, yet the result is still true.
  if (u && u->type == GL_FLOAT_MAT4) glUniformMatrix4fv(u->location, 1, GL_FALSE, glm::value_ptr(m));
  return u != nullptr;
}

void Shader::ApplyMaterial(const Material& material, Texture* fallback) {
  const Vector4 color(material.color.r, material.color.g, material.color.b, material.color.a);
  if (!material.HasProperty("_Color")) SetVector("_Color", color);
  if (!material.HasProperty("_BaseColor")) SetVector("_BaseColor", color);
  // Both loops share this counter, so no two samplers get the same unit: two material textures
  // take 0 and 1, and the first sampler left over takes 2.
  int unit = 0;
  for (const auto& [key, prop] : material.properties()) {
    const Uniform* u = Find(key);
    // A property this pass does not declare is skipped, so one material can serve passes with
    // different uniforms.
    if (!u) continue;
    if (const float* f = std::get_if<float>(&prop.value)) {
      SetFromVector(*u, Vector4(*f, 0, 0, 0));
    } else if (const Color* c = std::get_if<Color>(&prop.value)) {
      SetFromVector(*u, Vector4(c->r, c->g, c->b, c->a));
    } else if (const Vector4* v = std::get_if<Vector4>(&prop.value)) {
      SetFromVector(*u, *v);
    } else if (const auto* t = std::get_if<std::shared_ptr<Texture>>(&prop.value)) {
      // Skipping before the increment keeps a texture set on a non-sampler from using up a unit.
      if (u->type != GL_SAMPLER_2D) continue;
      Texture* tex = t->get() ? t->get() : fallback;
      // The unit is selected first so that a bind made by BindableName lands on it; the sampler
      // then gets the same number.
      glActiveTexture(GL_TEXTURE0 + unit);
      if (tex) tex->BindableName();
      glUniform1i(u->location, unit++);
    }
  }
  // Samplers the material gave no texture get the fallback.
  for (const auto& [key, u] : passes_[current_].uniforms) {
    if (u.type != GL_SAMPLER_2D) continue;
    // Tests the stored kind, not the pointer: an empty texture pointer already got the fallback
    // above, while a float or colour under a sampler's name did not and gets it here.
    if (auto given = material.properties().find(key);
        given != material.properties().end() && std::holds_alternative<std::shared_ptr<Texture>>(given->second.value))
      continue;
    glActiveTexture(GL_TEXTURE0 + unit);
    if (fallback) fallback->BindableName();
    glUniform1i(u.location, unit++);
  }
  // Leaves unit 0 active, so later code that binds without choosing a unit works there.
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine
