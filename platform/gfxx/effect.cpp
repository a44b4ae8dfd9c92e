/*
 * Loads effect text, which is GLSL shared code mixed with technique and sampler blocks, and runs
 * its passes on a device. CreateEffect parses the text, blanks the blocks out of the shared code,
 * collects its uniforms as parameters and gives each texture parameter a stage. Programs are built
 * later, when a technique is first asked for by name. Drawing then goes setTechnique, begin,
 * beginPass, commitChanges after parameter changes, endPass, end. Handles are addresses of the
 * stored techniques and parameters, so neither list may change after creation. Only the reference
 * count is atomic; other state has no lock.
 */
#include "gfxx/effect.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "host/files.h"

namespace gfxx {

namespace {

constexpr int kFirstParamStage = 1;  // stage 0 is the draw's own texture

// The defaults apply to a texture parameter that has no sampler block, and to a setting its block
// leaves out.
struct SamplerDesc {
  gfx::TextureFilterType filter = gfx::TextureFilterType::Linear;
  gfx::TextureAddress address = gfx::TextureAddress::Clamp;
};

// Float and vector types use `f`, int and bool use `i`. `set` stays false until a value is given,
// which lets an initializer written in the shader stand. Parameters are held through unique_ptr,
// so their addresses stay put while the list grows.
struct Param {
  std::string name;
  EffectParamType type = EffectParamType::Float;
  float f[4] = {};
  int32_t i = 0;
  gfx::Texture* texture = nullptr;  // reference held
  bool set = false;
  int stage = -1;  // texture parameters
  SamplerDesc sampler;
};

struct StateValue {
  gfx::RenderState state;
  uint32_t value;
};

struct Pass {
  std::string name;
  std::vector<StateValue> states;
  // Bit mask of the render targets written; the default 1 means target 0 only.
  uint32_t targets = 1;
  std::string code;  // the fragment block
  int line = 1;      // where the fragment block starts in the file
  gfx::Program* program = nullptr;
};

struct Technique {
  std::string name;
  std::vector<Pass> passes;
  // Means that compiling was tried, not that it worked; `failed` holds the outcome. Together they
  // stop a broken technique from being compiled again at each lookup.
  bool compiled = false;
  bool failed = false;
};

// Zero marks the types that are not made of floats, and callers use it as that test.
int ParamComponents(EffectParamType t) {
  switch (t) {
    case EffectParamType::Float: return 1;
    case EffectParamType::Vec2: return 2;
    case EffectParamType::Vec3: return 3;
    case EffectParamType::Vec4: return 4;
    default: return 0;
  }
}

// A Vec3 takes 12 bytes, int and bool take 4, and a texture takes the size of a pointer.
uint32_t ParamBytes(EffectParamType t) {
  if (t == EffectParamType::Texture) return sizeof(gfx::Texture*);
  int n = ParamComponents(t);
  return n ? static_cast<uint32_t>(n * sizeof(float)) : 4u;
}

// ---- parsing ----

class Parser {
 public:
  // Only a view is kept, so the text must stay alive until Parse returns.
  explicit Parser(std::string_view text) : t_(text) {}

  bool Parse(std::string* shared, std::vector<Technique>* techniques,
             std::vector<std::pair<std::string, SamplerDesc>>* samplers, std::string* error);

 private:
  // Keeps the first message, which is closest to the cause, and returns false so that callers can
  // return it directly. The line is that of the current position: for a bad state or sampler
  // setting the block has already been read, so the line of its closing brace is reported.
  bool Fail(const std::string& what) {
    if (error_->empty()) *error_ = "line " + std::to_string(LineAt(p_)) + ": " + what;
    return false;
  }
  int LineAt(size_t pos) const {
    int line = 1;
    for (size_t i = 0; i < pos && i < t_.size(); ++i) line += t_[i] == '\n';
    return line;
  }
  // Skips blanks and comments.
  void Skip() {
    while (p_ < t_.size()) {
      char c = t_[p_];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++p_;
      } else if (t_.compare(p_, 2, "//") == 0) {
        while (p_ < t_.size() && t_[p_] != '\n') ++p_;
      } else if (t_.compare(p_, 2, "/*") == 0) {
        size_t e = t_.find("*/", p_ + 2);
        // An unclosed comment runs to the end of the text, and the caller then reports the missing
        // brace.
        p_ = e == std::string_view::npos ? t_.size() : e + 2;
      } else {
        break;
      }
    }
  }
  static bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  // Returns an empty string when the next character cannot be part of a name; callers check for
  // that. A leading digit is accepted.
  std::string Ident() {
    Skip();
    size_t s = p_;
    while (p_ < t_.size() && IdentChar(t_[p_])) ++p_;
    return std::string(t_.substr(s, p_ - s));
  }
  bool Expect(char c) {
    Skip();
    if (p_ < t_.size() && t_[p_] == c) {
      ++p_;
      return true;
    }
    return Fail(std::string("'") + c + "' expected");
  }
  // From just after an opening brace to its closing one (comments skipped when
  // counting); the body without the braces, p_ after the closing brace.
  bool Body(std::string_view* body, int* line) {
    size_t start = p_;
    if (line) *line = LineAt(start);
    int depth = 1;
    while (p_ < t_.size()) {
      if (t_.compare(p_, 2, "//") == 0 || t_.compare(p_, 2, "/*") == 0) {
        // Braces inside comments must not change the depth. Only the count ignores comments; they
        // stay in the returned body.
        Skip();
        continue;
      }
      char c = t_[p_++];
      if (c == '{') ++depth;
      // The depth starts at 1 for the brace already read: in `a{b}c}` it goes 2, 1, 0 and the body
      // is `a{b}c`.
      if (c == '}' && --depth == 0) {
        *body = t_.substr(start, p_ - 1 - start);
        return true;
      }
    }
    return Fail("the block is not closed");
  }
  bool ParseTechnique(Technique* tech);
  bool ParsePass(Pass* pass);
  bool ParseStates(std::string_view body, Pass* pass);
  bool ParseSampler(std::string_view body, SamplerDesc* desc);

  std::string_view t_;
  size_t p_ = 0;
  // Set at the start of Parse; Fail writes through it, so no other parsing method may run before
  // that.
  std::string* error_ = nullptr;
};

// State names and their values are matched without regard to case, while the block words such as
// technique, pass and fragment must be lower case. The unsigned char casts are needed because
// tolower is undefined for negative values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool BlendValue(std::string_view v, uint32_t* out) {
  static const std::pair<const char*, gfx::Blend> kNames[] = {
      {"Zero", gfx::Blend::Zero},         {"One", gfx::Blend::One},
      {"SrcColor", gfx::Blend::SrcColor}, {"InvSrcColor", gfx::Blend::InvSrcColor},
      {"SrcAlpha", gfx::Blend::SrcAlpha}, {"InvSrcAlpha", gfx::Blend::InvSrcAlpha},
      {"DestAlpha", gfx::Blend::DestAlpha}, {"InvDestAlpha", gfx::Blend::InvDestAlpha},
      {"DestColor", gfx::Blend::DestColor}, {"InvDestColor", gfx::Blend::InvDestColor},
  };
  for (const auto& [n, b] : kNames) {
    if (EqualsNoCase(v, n)) {
      *out = static_cast<uint32_t>(b);
      return true;
    }
  }
  return false;
}

bool BlendOpValue(std::string_view v, uint32_t* out) {
  static const std::pair<const char*, gfx::BlendOp> kNames[] = {
      {"Add", gfx::BlendOp::Add}, {"Subtract", gfx::BlendOp::Subtract}, {"RevSubtract", gfx::BlendOp::RevSubtract},
      {"Min", gfx::BlendOp::Min}, {"Max", gfx::BlendOp::Max},
  };
  for (const auto& [n, b] : kNames) {
    if (EqualsNoCase(v, n)) {
      *out = static_cast<uint32_t>(b);
      return true;
    }
  }
  return false;
}

bool BoolValue(std::string_view v, uint32_t* out) {
  if (EqualsNoCase(v, "true")) *out = 1;
  else if (EqualsNoCase(v, "false")) *out = 0;
  else return false;
  return true;
}

bool NumberValue(std::string_view v, uint32_t* out) {
  // Nine digits at most, so the largest value is 999999999 and the multiplication below cannot
  // overflow 32 bits.
  if (v.empty() || v.size() > 9) return false;
  uint32_t n = 0;
  for (char c : v) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  *out = n;
  return true;
}

// Splits a block into `key = words;` statements.
bool Statements(std::string_view body, std::vector<std::pair<std::string, std::vector<std::string>>>* out,
                std::string* error) {
  // Each statement becomes one key with its list of words: `SrcBlend = One; Targets = 0 1` gives
  // SrcBlend with One, and Targets with 0 and 1. The last statement may leave out its semicolon.
  size_t p = 0;
  while (p < body.size()) {
    size_t e = body.find(';', p);
    std::string_view stmt = body.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p);
    p = e == std::string_view::npos ? body.size() : e + 1;
    // Comments out.
    std::string clean;
    for (size_t i = 0; i < stmt.size(); ++i) {
      if (stmt.compare(i, 2, "//") == 0) {
        while (i < stmt.size() && stmt[i] != '\n') ++i;
      } else if (stmt.compare(i, 2, "/*") == 0) {
        size_t c = stmt.find("*/", i + 2);
        // Stops on the comment's final slash; the loop's own increment then steps past it.
        i = c == std::string_view::npos ? stmt.size() : c + 1;
      } else {
        clean += stmt[i];
      }
    }
    size_t eq = clean.find('=');
    std::vector<std::string> words;
    std::string key;
    auto split = [](const std::string& s, std::vector<std::string>* w) {
      size_t i = 0;
      while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i > b) w->push_back(s.substr(b, i - b));
      }
    };
    if (eq == std::string::npos) {
      split(clean, &words);
      // Blank text between or after semicolons is no statement and is passed over.
      if (words.empty()) continue;
      *error = "'=' expected after '" + words[0] + "'";
      return false;
    }
    std::vector<std::string> k;
    split(clean.substr(0, eq), &k);
    split(clean.substr(eq + 1), &words);
    // The key must be a single word, but the value may have several because Targets takes a list.
    // Callers that want one value check the count themselves.
    if (k.size() != 1 || words.empty()) {
      *error = "a state is written KEY = VALUE;";
      return false;
    }
    out->emplace_back(k[0], std::move(words));
  }
  return true;
}

bool Parser::ParseStates(std::string_view body, Pass* pass) {
  std::vector<std::pair<std::string, std::vector<std::string>>> stmts;
  std::string why;
  if (!Statements(body, &stmts, &why)) return Fail(why);
  // Ties a state's name in the file to the render state and to the function that turns its word
  // into a number. Supporting another state takes one more row.
  struct Named {
    const char* name;
    gfx::RenderState state;
    bool (*value)(std::string_view, uint32_t*);
  };
  static const Named kStates[] = {
      {"AlphaBlendEnable", gfx::RenderState::AlphaBlendEnable, BoolValue},
      {"SeparateAlphaBlendEnable", gfx::RenderState::SeparateAlphaBlendEnable, BoolValue},
      {"SrcBlend", gfx::RenderState::SrcBlend, BlendValue},
      {"DestBlend", gfx::RenderState::DestBlend, BlendValue},
      {"SrcBlendAlpha", gfx::RenderState::SrcBlendAlpha, BlendValue},
      {"DestBlendAlpha", gfx::RenderState::DestBlendAlpha, BlendValue},
      {"BlendOp", gfx::RenderState::BlendOp, BlendOpValue},
      {"BlendOpAlpha", gfx::RenderState::BlendOpAlpha, BlendOpValue},
      {"ColorWriteEnable", gfx::RenderState::ColorWriteEnable, NumberValue},
  };
  for (const auto& [key, words] : stmts) {
    if (EqualsNoCase(key, "Targets")) {
      uint32_t mask = 0;
      for (const std::string& w : words) {
        uint32_t n = 0;
        // The limit matches the three outputs, oColor0 to oColor2, declared in kFragmentHeader.
        if (!NumberValue(w, &n) || n > 2) return Fail("Targets lists targets 0, 1 and 2");
        // `Targets = 0 2;` gives 1 | 4 = 5. Naming a target twice changes nothing.
        mask |= 1u << n;
      }
      // Replaces the default mask, and a later Targets line replaces an earlier one.
      pass->targets = mask;
      continue;
    }
    const Named* found = nullptr;
    for (const Named& n : kStates) {
      if (EqualsNoCase(key, n.name)) found = &n;
    }
    if (!found) return Fail("unknown state " + key);
    uint32_t v = 0;
    if (words.size() != 1 || !found->value(words[0], &v)) return Fail("bad value for " + key);
    // The order of the file is kept, and a state may appear twice. beginPass applies them in this
    // order, so the last one wins.
    pass->states.push_back({found->state, v});
  }
  return true;
}

// One Filter serves both magnification and minification, and one Address serves both U and V;
// Effect::Impl::send spreads them out.
bool Parser::ParseSampler(std::string_view body, SamplerDesc* desc) {
  std::vector<std::pair<std::string, std::vector<std::string>>> stmts;
  std::string why;
  if (!Statements(body, &stmts, &why)) return Fail(why);
  for (const auto& [key, words] : stmts) {
    if (words.size() != 1) return Fail("bad value for " + key);
    const std::string& v = words[0];
    if (EqualsNoCase(key, "Filter")) {
      if (EqualsNoCase(v, "Point")) desc->filter = gfx::TextureFilterType::Point;
      else if (EqualsNoCase(v, "Linear")) desc->filter = gfx::TextureFilterType::Linear;
      else return Fail("Filter is Point or Linear");
    } else if (EqualsNoCase(key, "Address")) {
      if (EqualsNoCase(v, "Clamp")) desc->address = gfx::TextureAddress::Clamp;
      else if (EqualsNoCase(v, "Wrap")) desc->address = gfx::TextureAddress::Wrap;
      else if (EqualsNoCase(v, "Mirror")) desc->address = gfx::TextureAddress::Mirror;
      else return Fail("Address is Clamp, Wrap or Mirror");
    } else {
      return Fail("unknown sampler state " + key);
    }
  }
  return true;
}

// Entered just after the pass's opening brace. Blocks may come in any order; state blocks are
// optional and add up, while exactly one fragment block is required.
bool Parser::ParsePass(Pass* pass) {
  bool haveCode = false;
  for (;;) {
    Skip();
    if (p_ >= t_.size()) return Fail("the pass is not closed");
    if (t_[p_] == '}') {
      ++p_;
      break;
    }
    std::string word = Ident();
    if (word.empty()) return Fail("state or fragment block expected in pass " + pass->name);
    if (!Expect('{')) return false;
    std::string_view body;
    int line = 0;
    if (!Body(&body, &line)) return false;
    if (word == "state") {
      if (!ParseStates(body, pass)) return false;
    } else if (word == "fragment") {
      if (haveCode) return Fail("pass " + pass->name + " has two fragment blocks");
      pass->code = std::string(body);
      // The line of the opening brace, where the body's first character sits. compile uses it to
      // make shader messages point into the effect file.
      pass->line = line;
      haveCode = true;
    } else {
      return Fail("unknown block " + word + " in pass " + pass->name);
    }
  }
  if (!haveCode) return Fail("pass " + pass->name + " has no fragment block");
  return true;
}

// Entered just after the opening brace, with the name already filled in because the messages use
// it. At least one pass is required.
bool Parser::ParseTechnique(Technique* tech) {
  for (;;) {
    Skip();
    if (p_ >= t_.size()) return Fail("the technique is not closed");
    if (t_[p_] == '}') {
      ++p_;
      break;
    }
    if (Ident() != "pass") return Fail("pass expected in technique " + tech->name);
    Pass pass;
    pass.name = Ident();
    if (pass.name.empty()) return Fail("the pass has no name");
    if (!Expect('{')) return false;
    if (!ParsePass(&pass)) return false;
    tech->passes.push_back(std::move(pass));
  }
  if (tech->passes.empty()) return Fail("technique " + tech->name + " has no pass");
  return true;
}

bool Parser::Parse(std::string* shared, std::vector<Technique>* techniques,
                   std::vector<std::pair<std::string, SamplerDesc>>* samplers, std::string* error) {
  error_ = error;
  // The shared code keeps the file's line numbers: blocks become blank lines.
  shared->assign(t_.begin(), t_.end());
  // Counts braces of ordinary shader code, so that technique and sampler are keywords only outside
  // functions and structs.
  int depth = 0;
  while (p_ < t_.size()) {
    if (t_.compare(p_, 2, "//") == 0 || t_.compare(p_, 2, "/*") == 0) {
      Skip();
      continue;
    }
    char c = t_[p_];
    if (c == '{') {
      ++depth;
      ++p_;
      continue;
    }
    if (c == '}') {
      if (--depth < 0) return Fail("'}' without '{'");
      ++p_;
      continue;
    }
    if (!IdentChar(c)) {
      // Punctuation and blanks are stepped over one character at a time, while names are read
      // whole below. That is why `mytechnique` does not count as a technique.
      ++p_;
      continue;
    }
    size_t start = p_;
    std::string word = Ident();
    if (depth != 0 || (word != "technique" && word != "sampler")) continue;
    if (start > 0 && IdentChar(t_[start - 1])) continue;
    std::string name = Ident();
    if (name.empty()) return Fail(word + " without a name");
    if (!Expect('{')) return false;
    if (word == "technique") {
      for (const Technique& t : *techniques) {
        // Lookup by name returns the first match, so a second technique of the same name could
        // never be reached.
        if (t.name == name) return Fail("technique " + name + " twice");
      }
      Technique tech;
      tech.name = name;
      if (!ParseTechnique(&tech)) return false;
      techniques->push_back(std::move(tech));
    } else {
      std::string_view body;
      if (!Body(&body, nullptr)) return false;
      SamplerDesc desc;
      if (!ParseSampler(body, &desc)) return false;
      samplers->emplace_back(name, desc);
    }
    // Blanks the block from its keyword to its closing brace. `shared` has the same length as the
    // text, so positions in one are valid in the other, and the newlines stay to keep the line
    // count.
    for (size_t i = start; i < p_; ++i) {
      if ((*shared)[i] != '\n') (*shared)[i] = ' ';
    }
  }
  if (depth != 0) return Fail("a block is not closed");
  return true;
}

// The uniforms declared at the shared code's top level.
bool CollectParams(const std::string& shared, std::vector<std::unique_ptr<Param>>* params, std::string* error) {
  static const std::pair<const char*, EffectParamType> kTypes[] = {
      {"float", EffectParamType::Float}, {"vec2", EffectParamType::Vec2}, {"vec3", EffectParamType::Vec3},
      {"vec4", EffectParamType::Vec4},   {"int", EffectParamType::Int},   {"bool", EffectParamType::Bool},
      {"sampler2D", EffectParamType::Texture},
  };
  // Only uniforms outside braces become parameters. This reads the text after Parse has blanked
  // the blocks, so a uniform declared inside a fragment block is not found here.
  int depth = 0;
  size_t p = 0;
  auto ident = [&](size_t* at) {
    while (*at < shared.size() && std::isspace(static_cast<unsigned char>(shared[*at]))) ++*at;
    size_t s = *at;
    while (*at < shared.size() && (std::isalnum(static_cast<unsigned char>(shared[*at])) || shared[*at] == '_')) ++*at;
    return shared.substr(s, *at - s);
  };
  while (p < shared.size()) {
    if (shared.compare(p, 2, "//") == 0) {
      while (p < shared.size() && shared[p] != '\n') ++p;
      continue;
    }
    if (shared.compare(p, 2, "/*") == 0) {
      size_t e = shared.find("*/", p + 2);
      p = e == std::string::npos ? shared.size() : e + 2;
      continue;
    }
    char c = shared[p];
    if (c == '{') ++depth;
    if (c == '}') --depth;
    // The character before must not belong to a name, and the test below wants a blank after, so
    // neither `myuniform` nor `uniforms` matches.
    bool start = p == 0 || !(std::isalnum(static_cast<unsigned char>(shared[p - 1])) || shared[p - 1] == '_');
    if (depth == 0 && start && shared.compare(p, 7, "uniform") == 0 && p + 7 < shared.size() &&
        std::isspace(static_cast<unsigned char>(shared[p + 7]))) {
      size_t at = p + 7;
      std::string type = ident(&at);
      std::string name = ident(&at);
      const EffectParamType* found = nullptr;
      for (const auto& [n, t] : kTypes) {
        if (type == n) found = &t;
      }
      // A uniform of some other type, such as mat4, makes the whole effect fail to load instead of
      // being left without a handle.
      if (!found) {
        *error = "uniform " + name + ": type " + type + " is not a parameter type";
        return false;
      }
      if (name.empty()) {
        *error = "a uniform of type " + type + " has no name";
        return false;
      }
      while (at < shared.size() && std::isspace(static_cast<unsigned char>(shared[at]))) ++at;
      // `uniform float a, b;` stops at the comma and `uniform float a[4];` at the bracket, and
      // both are refused. An initializer is allowed and stays in the shader text.
      if (at < shared.size() && shared[at] != ';' && shared[at] != '=') {
        *error = "uniform " + name + ": one parameter per declaration, no arrays";
        return false;
      }
      for (const auto& q : *params) {
        if (q->name == name) {
          *error = "parameter " + name + " twice";
          return false;
        }
      }
      auto param = std::make_unique<Param>();
      param->name = name;
      param->type = *found;
      params->push_back(std::move(param));
      // Goes on from the semicolon or equals sign, so the declaration is not scanned again.
      p = at;
      continue;
    }
    ++p;
  }
  return true;
}

// Put in front of each pass's source. GLSL wants #version ahead of other code, so effect files
// must not bring their own, and the names declared here are taken. DrawColor returns white when
// the draw has no texture, so multiplying by it leaves a colour unchanged.
const char kFragmentHeader[] = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vUv;
layout(location = 0) out vec4 oColor0;
layout(location = 1) out vec4 oColor1;
layout(location = 2) out vec4 oColor2;
uniform sampler2D DrawTexture;
uniform bool uHasTex;
vec4 DrawColor(vec2 uv) { return uHasTex ? texture(DrawTexture, uv) : vec4(1.0); }
)";

}  // namespace

struct Effect::Impl {
  // May be null, in which case parameters work but no technique compiles. No reference is taken
  // here, so the device must stay alive while the effect draws.
  gfx::Device* device = nullptr;
  std::atomic<uint32_t> refs{1};
  std::string shared;
  std::vector<Technique> techniques;
  std::vector<std::unique_ptr<Param>> params;
  // Null until setTechnique succeeds, which begin checks; the pass methods rely on that check.
  Technique* current = nullptr;
  bool begun = false;
  // Index of the open pass, or -1 between passes.
  int pass = -1;
  // Render states as they were before the open pass, in the order they were changed.
  std::vector<std::pair<gfx::RenderState, uint32_t>> saved;
  std::string error;

  // Compares addresses and never reads through the handle, so a null, stale or technique handle
  // gives null here.
  Param* param(EffectHandle h) const {
    for (const auto& p : params) {
      if (p.get() == h) return p.get();
    }
    return nullptr;
  }
  bool compile(Technique* t);
  void send(const Pass& p);
};

bool Effect::Impl::compile(Technique* t) {
  if (t->compiled) return !t->failed;
  // Set before the attempt, so a failure is remembered, including the one for a missing device.
  t->compiled = true;
  if (!device) {
    t->failed = true;
    error = "no device";
    return false;
  }
  for (Pass& p : t->passes) {
    std::string src = kFragmentHeader;
    src += "#line 1\n";
    src += shared;
    src += "\n#line " + std::to_string(p.line) + "\n";
    src += p.code;
    src += "\n";
    std::string log;
    gfx::Program* program = nullptr;
    // A success code without a program also counts as a failure, because the code below uses the
    // pointer.
    if (gfx::Failed(device->createProgram(src.c_str(), p.targets, &program, &log)) || !program) {
      error = "technique " + t->name + ", pass " + p.name + ": " + log;
      t->failed = true;
      break;
    }
    p.program = program;
    // Sampler uniforms hold a stage number, and these numbers are fixed once the effect is
    // created, so they are set once here and not on each pass.
    program->setInt("DrawTexture", 0);
    for (const auto& q : params) {
      if (q->type == EffectParamType::Texture) program->setInt(q->name.c_str(), q->stage);
    }
  }
  // All or nothing: if the third pass fails, the programs of the first two are released, so a
  // failed technique holds none.
  if (t->failed) {
    for (Pass& p : t->passes) {
      if (p.program) p.program->release();
      p.program = nullptr;
    }
  }
  return !t->failed;
}

void Effect::Impl::send(const Pass& p) {
  if (!p.program) return;
  for (const auto& q : params) {
    if (q->type == EffectParamType::Texture) {
      // Sent even when the parameter holds no texture, so that the stage does not keep one left by
      // another draw.
      device->setTexture(q->stage, q->texture);
      device->setSamplerState(q->stage, gfx::SamplerState::MagFilter, static_cast<uint32_t>(q->sampler.filter));
      device->setSamplerState(q->stage, gfx::SamplerState::MinFilter, static_cast<uint32_t>(q->sampler.filter));
      device->setSamplerState(q->stage, gfx::SamplerState::AddressU, static_cast<uint32_t>(q->sampler.address));
      device->setSamplerState(q->stage, gfx::SamplerState::AddressV, static_cast<uint32_t>(q->sampler.address));
      continue;
    }
    // A parameter that was never given a value is not sent, which keeps the initializer from the
    // shader text.
    if (!q->set) continue;
    if (int n = ParamComponents(q->type)) p.program->setFloats(q->name.c_str(), q->f, n);
    else p.program->setInt(q->name.c_str(), q->i);
  }
}

// Takes ownership of `impl`, which the destructor deletes.
Effect::Effect(Impl* impl) : impl_(impl) {}

// Gives back the references the effect holds, on pass programs and parameter textures, before the
// data that points to them goes.
Effect::~Effect() {
  for (Technique& t : impl_->techniques) {
    for (Pass& p : t.passes) {
      if (p.program) p.program->release();
    }
  }
  for (const auto& q : impl_->params) {
    if (q->texture) q->texture->release();
  }
  delete impl_;
}

uint32_t Effect::addRef() { return ++impl_->refs; }

uint32_t Effect::release() {
  // The count is taken from the decrement itself, so when several threads release at once only one
  // sees zero and deletes.
  uint32_t left = --impl_->refs;
  if (left == 0) delete this;
  return left;
}

EffectHandle Effect::getTechniqueByName(const char* name) {
  if (!name) return nullptr;
  for (Technique& t : impl_->techniques) {
    // The first lookup compiles the technique, so it can be slow and needs the device. Null can
    // mean an unknown name or a failed compile; only the failed compile sets lastError.
    if (t.name == name) return impl_->compile(&t) ? &t : nullptr;
  }
  return nullptr;
}

EffectHandle Effect::getParameterByName(const char* name) const {
  if (!name) return nullptr;
  for (const auto& q : impl_->params) {
    if (q->name == name) return q.get();
  }
  return nullptr;
}

Result Effect::setTechnique(EffectHandle technique) {
  for (Technique& t : impl_->techniques) {
    // Only a technique that getTechniqueByName has compiled is accepted, so a current technique
    // has a program for each of its passes.
    if (&t == technique && t.compiled && !t.failed) {
      // Changing it between begin and end would leave the open pass index pointing into another
      // technique's passes.
      if (impl_->begun) return gfx::kErrInvalidCall;
      impl_->current = &t;
      return gfx::kResultOk;
    }
  }
  return gfx::kErrInvalidCall;
}

EffectHandle Effect::currentTechnique() const { return impl_->current; }

// Stores the value only; it reaches the device at the next beginPass or commitChanges.
Result Effect::setValue(EffectHandle parameter, const void* data, uint32_t bytes) {
  Param* q = impl_->param(parameter);
  if (!q || !data) return gfx::kErrInvalidCall;
  if (q->type == EffectParamType::Texture) {
    if (bytes < sizeof(gfx::Texture*)) return gfx::kErrInvalidCall;
    gfx::Texture* t = nullptr;
    // For textures `data` points to a texture pointer, not to the texture. The copy avoids relying
    // on the alignment of `data`.
    std::memcpy(&t, data, sizeof t);
    return setTexture(parameter, t);
  }
  // Extra bytes are ignored and a short value changes only the front: 8 bytes given to a Vec4
  // replace x and y and leave z and w as they were.
  uint32_t n = std::min(bytes, ParamBytes(q->type));
  if (ParamComponents(q->type)) std::memcpy(q->f, data, n);
  else std::memcpy(&q->i, data, n);
  q->set = true;
  return gfx::kResultOk;
}

Result Effect::setTexture(EffectHandle parameter, gfx::Texture* texture) {
  Param* q = impl_->param(parameter);
  if (!q || q->type != EffectParamType::Texture) return gfx::kErrInvalidCall;
  // The new reference is taken before the old one is dropped. If the same texture is set again and
  // the effect holds its last reference, the other order would delete it. Null clears the
  // parameter.
  if (texture) texture->addRef();
  if (q->texture) q->texture->release();
  q->texture = texture;
  q->set = true;
  return gfx::kResultOk;
}

Result Effect::getValue(EffectHandle parameter, void* data, uint32_t bytes) const {
  Param* q = impl_->param(parameter);
  if (!q || !data) return gfx::kErrInvalidCall;
  uint32_t n = std::min(bytes, ParamBytes(q->type));
  // The texture pointer is handed out without an added reference, so a caller that wants to keep
  // it must call addRef.
  if (q->type == EffectParamType::Texture) std::memcpy(data, &q->texture, n);
  else if (ParamComponents(q->type)) std::memcpy(data, q->f, n);
  else std::memcpy(data, &q->i, n);
  return gfx::kResultOk;
}

bool Effect::getParameterType(EffectHandle parameter, EffectParamType* type) const {
  Param* q = impl_->param(parameter);
  if (!q) return false;
  if (type) *type = q->type;
  return true;
}

Result Effect::begin(uint32_t* passes, uint32_t flags) {
  // A second begin without an end is refused, as is one without a technique or device, so the
  // later calls need not check those pointers again.
  if (!impl_->current || impl_->begun || !impl_->device) return gfx::kErrInvalidCall;
  impl_->begun = true;
  impl_->pass = -1;
  if (passes) *passes = static_cast<uint32_t>(impl_->current->passes.size());
  return gfx::kResultOk;
}

Result Effect::beginPass(uint32_t pass) {
  Impl* m = impl_;
  // Passes do not nest: endPass has to come before the next beginPass. The begun test comes first
  // because it guarantees that `current` is not null.
  if (!m->begun || m->pass >= 0 || pass >= m->current->passes.size()) return gfx::kErrInvalidCall;
  const Pass& p = m->current->passes[pass];
  m->saved.clear();
  for (const StateValue& sv : p.states) {
    uint32_t old = 0;
    // The old value is read before the new one is set; endPass puts it back.
    m->device->getRenderState(sv.state, &old);
    m->saved.emplace_back(sv.state, old);
    m->device->setRenderState(sv.state, sv.value);
  }
  if (gfx::Failed(m->device->setProgram(p.program))) {
    // Undoes the states already changed, so a failed beginPass leaves them as they were. No pass
    // is open afterwards, and endPass must not be called for it.
    for (auto it = m->saved.rbegin(); it != m->saved.rend(); ++it) m->device->setRenderState(it->first, it->second);
    m->saved.clear();
    return gfx::kErrInvalidCall;
  }
  m->send(p);
  // Set last, so a pass counts as open only when everything before it has worked.
  m->pass = static_cast<int>(pass);
  return gfx::kResultOk;
}

// Needed when parameters change between draws of one pass. It sends all parameters again, not just
// the changed ones, and leaves the pass's render states alone.
Result Effect::commitChanges() {
  Impl* m = impl_;
  if (!m->begun || m->pass < 0) return gfx::kErrInvalidCall;
  m->send(m->current->passes[static_cast<size_t>(m->pass)]);
  return gfx::kResultOk;
}

Result Effect::endPass() {
  Impl* m = impl_;
  if (!m->begun || m->pass < 0) return gfx::kErrInvalidCall;
  // Runs backwards because a state may be listed twice. If SrcBlend was 5 and the pass set 2, then
  // 1, the saved values are 5 and 2; restoring 2 and then 5 ends at the original.
  for (auto it = m->saved.rbegin(); it != m->saved.rend(); ++it) m->device->setRenderState(it->first, it->second);
  m->saved.clear();
  m->pass = -1;
  return gfx::kResultOk;
}

Result Effect::end() {
  Impl* m = impl_;
  if (!m->begun) return gfx::kErrInvalidCall;
  // Closes a pass left open, so its render states are restored before the effect lets go of the
  // device.
  if (m->pass >= 0) endPass();
  // The program and the parameter textures stay bound from pass to pass and are taken off only
  // here, so later draws do not use them by accident. Stage 0 is left alone because it belongs to
  // the draw.
  m->device->setProgram(nullptr);
  for (const auto& q : m->params) {
    if (q->type == EffectParamType::Texture) m->device->setTexture(q->stage, nullptr);
  }
  m->begun = false;
  return gfx::kResultOk;
}

const std::string& Effect::lastError() const { return impl_->error; }

// Checks structure and parameters only. Mistakes in the GLSL itself show up later, from
// getTechniqueByName and lastError. On each failure `errors` gets a message, except when `out` is
// null.
Result CreateEffect(gfx::Device* device, std::string_view text, Effect** out, std::string* errors) {
  if (errors) errors->clear();
  if (!out) return gfx::kErrInvalidCall;
  *out = nullptr;
  auto impl = std::make_unique<Effect::Impl>();
  impl->device = device;
  std::vector<std::pair<std::string, SamplerDesc>> samplers;
  std::string error;
  Parser parser(text);
  // The order matters: CollectParams needs the shared code that Parse has filled in and cleared of
  // its blocks.
  if (!parser.Parse(&impl->shared, &impl->techniques, &samplers, &error) ||
      !CollectParams(impl->shared, &impl->params, &error)) {
    if (errors) *errors = error;
    return gfx::kErrInvalidCall;
  }
  if (impl->techniques.empty()) {
    if (errors) *errors = "no technique";
    return gfx::kErrInvalidCall;
  }
  // Stages are given out in order of declaration, so the first two sampler2D uniforms get 1 and 2.
  // Reordering the declarations changes the stages.
  int stage = kFirstParamStage;
  for (auto& q : impl->params) {
    if (q->type != EffectParamType::Texture) continue;
    if (stage >= gfx::kMaxSamplerStages) {
      if (errors) *errors = "more texture parameters than texture stages";
      return gfx::kErrInvalidCall;
    }
    q->stage = stage++;
  }
  // Done after parsing because a sampler block may stand before the uniform it describes. When two
  // blocks name the same parameter, the later one replaces the earlier.
  for (const auto& [name, desc] : samplers) {
    Param* found = nullptr;
    for (auto& q : impl->params) {
      if (q->name == name && q->type == EffectParamType::Texture) found = q.get();
    }
    if (!found) {
      if (errors) *errors = "sampler " + name + " names no texture parameter";
      return gfx::kErrInvalidCall;
    }
    found->sampler = desc;
  }
  *out = new Effect(impl.release());
  return gfx::kResultOk;
}

Result CreateEffectFromFile(gfx::Device* device, const char* path, Effect** out, std::string* errors) {
  if (errors) errors->clear();
  // Cleared before the path check and the read, so the caller finds null after a failure at either
  // point.
  if (out) *out = nullptr;
  if (!path || !out) return gfx::kErrInvalidCall;
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(path, &bytes)) {
    if (errors) *errors = std::string("cannot read ") + path;
    return gfx::kResultFail;
  }
  // A view without a copy. `bytes` only has to last through CreateEffect, because the effect
  // copies the text it keeps.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Result r = CreateEffect(device, text, out, errors);
  if (gfx::Failed(r) && errors) *errors = std::string(path) + ": " + *errors;
  return r;
}

}  // namespace gfxx
