/*
 * Keeps the registered templates and the installed back end, and routes the toolkit's free
 * functions through them. DialogBoxParam looks a template up by name and hands it to the back end,
 * while the other calls go straight there, each with its own answer when none is installed. The
 * Dialog members here are built on the virtual calls that a back end implements.
 */
#include "toolkit/toolkit.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/utf8.h"

namespace toolkit {
namespace {

// Created on first use, so static initialisers in other source files can register templates
// whatever order they run in.
std::vector<const Template*>& Registry() {
  static std::vector<const Template*> templates;
  return templates;
}

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

Backend*& Installed() {
  static Backend* backend = nullptr;
  return backend;
}

}  // namespace

bool RegisterTemplate(const Template& tmpl) {
  auto& templates = Registry();
  // Duplicates are told by address, not name. Of two templates sharing a name, FindTemplate
  // returns the one registered first. Only the pointer is kept, so a template must outlive its
  // lookups.
  if (std::ranges::find(templates, &tmpl) == templates.end()) templates.push_back(&tmpl);
  return true;
}

const Template* FindTemplate(std::string_view name) {
  for (const Template* tmpl : Registry())
    if (SameName(tmpl->name, name)) return tmpl;
  return nullptr;
}

std::vector<const Template*> RegisteredTemplates() { return Registry(); }

const Control* FindControl(const Template& tmpl, int id) {
  // Several labels may share kNoId, so it never finds a control.
  if (id == kNoId) return nullptr;
  for (const Control& control : tmpl.controls)
    if (control.id == id) return &control;
  return nullptr;
}

TextKind TextKindOf(const Control& control) {
  return (control.style & style::kFileName) ? TextKind::FileName : TextKind::Game;
}

std::string Dialog::Text(int id, std::size_t max_chars) const {
  std::string text = Text(id);
  const Control* control = FindControl(Tmpl(), id);
  if (control != nullptr && TextKindOf(*control) == TextKind::FileName)
    text.resize(common::Utf8Prefix(text, max_chars).size());
  else if (text.size() > max_chars)
    text.resize(max_chars);
  return text;
}

// With first 10, last 12 and checked 11, control 11 is checked and 10 and 12 are cleared; ids
// outside the range keep their state.
void Dialog::CheckRadio(int first, int last, int checked) {
  for (const Control& control : Tmpl().controls)
    if (control.id >= first && control.id <= last) Check(control.id, control.id == checked);
}

int DialogBoxParam(std::string_view template_name, Dialog* owner, DialogProc proc,
                   std::intptr_t param) {
  const Template* tmpl = FindTemplate(template_name);
  Backend* backend = Installed();
  if (tmpl == nullptr || backend == nullptr || proc == nullptr) return -1;
  return backend->RunModal(*tmpl, owner, proc, param);
}

int MessageBox(Dialog* owner, std::string_view text, std::string_view caption, Icon icon,
               Buttons buttons) {
  Backend* backend = Installed();
  if (backend == nullptr) return kIdCancel;
  return backend->ShowMessage(owner, text, caption, icon, buttons);
}

std::optional<OpenFileResult> GetOpenFileName(const OpenFileRequest& request) {
  Backend* backend = Installed();
  if (backend == nullptr) return std::nullopt;
  return backend->ChooseFile(request);
}

bool ClaimSingleInstance(std::string_view name, std::string_view file) {
  Backend* backend = Installed();
  // With no back end the claim succeeds, so the program can go on.
  return backend == nullptr || backend->ClaimSingleInstance(name, file);
}

// Stores the pointer without taking ownership: the back end must stay alive until it is replaced
// or uninstalled.
void SetBackend(Backend* backend) { Installed() = backend; }
Backend* CurrentBackend() { return Installed(); }

}  // namespace toolkit
