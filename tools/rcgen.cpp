// rcgen: turns resource manifests into one C++ source that embeds every resource in the program.
//
//   rcgen --out resources.cpp --depfile resources.d --root SOURCE_DIR --gen GENERATED_DIR MANIFEST...
//
// A manifest line is one of
//   bitmap ID PATH          a .bmp file, stored as the packed DIB after its 14-byte file header
//   raw TYPE ID PATH        the file's bytes as they are
//   text TYPE ID PATH       UTF-8 text, stored as Shift_JIS with a terminating NUL
//   strings PATH            a string table: "ID<TAB>TEXT" lines, TEXT with \n, \t and \\ escapes
// TYPE is a number, a Win32 type name (BITMAP, ICON, CURSOR, DIALOG, VERSION, ...) or any other name;
// ID is a number or a name. PATH is relative to the source folder, or to the generated folder when it
// starts with "@gen/". Lines starting with '#' and blank lines are ignored.
//
// Binary data is pulled in by the assembler (.incbin), text is emitted as string literals so that
// the compiler's execution character set (CP932) converts it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Entry {
  std::string typeExpr;     // "2" or a name
  bool typeIsName = false;
  std::string idExpr;
  bool idIsName = false;
  std::string path;         // absolute
  bool text = false;
  long skip = 0;
  long size = 0;
};

const std::map<std::string, int> kTypeIds = {
    {"CURSOR", 1}, {"BITMAP", 2},  {"ICON", 3},          {"MENU", 4},        {"DIALOG", 5},
    {"STRING", 6}, {"RCDATA", 10}, {"GROUP_CURSOR", 12}, {"GROUP_ICON", 14}, {"VERSION", 16},
};

[[noreturn]] void Die(const std::string& message) {
  std::cerr << "rcgen: " << message << "\n";
  std::exit(1);
}

bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Die("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A C++ string literal of UTF-8 text; bytes below 0x20 as three-digit octal escapes.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n\"\n    \"";
    } else if (c < 0x20 || c == 0x7F) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Unescape(const std::string& text, const std::string& where) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) Die(where + ": a lone backslash at the end");
    switch (text[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: Die(where + ": unknown escape \\" + std::string(1, text[i]));
    }
  }
  return out;
}

std::string AsmPath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string DepPath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, depfile, root, gen;
  std::vector<std::string> manifests;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Die("missing value after " + arg);
      return argv[++i];
    };
    if (arg == "--out") out = value();
    else if (arg == "--depfile") depfile = value();
    else if (arg == "--root") root = value();
    else if (arg == "--gen") gen = value();
    else manifests.push_back(arg);
  }
  if (out.empty() || root.empty() || gen.empty()) Die("usage: rcgen --out F --depfile F --root DIR --gen DIR MANIFEST...");

  std::vector<Entry> entries;
  std::map<unsigned long, std::string> strings;
  std::vector<std::string> inputs(manifests);
  std::set<std::string> seen;

  auto resolve = [&](const std::string& path) {
    std::string full = path.rfind("@gen/", 0) == 0 ? gen + "/" + path.substr(5) : root + "/" + path;
    inputs.push_back(full);
    return full;
  };

  for (const std::string& manifest : manifests) {
    std::istringstream lines(ReadFile(manifest));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      std::string where = manifest + ":" + std::to_string(number);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::istringstream words(line);
      std::string kind;
      if (!(words >> kind) || kind[0] == '#') continue;
      Entry entry;
      std::string type, id, path;
      if (kind == "bitmap") {
        type = "BITMAP";
        words >> id >> path;
        entry.skip = 14;
      } else if (kind == "raw" || kind == "text") {
        words >> type >> id >> path;
        entry.text = kind == "text";
      } else if (kind == "strings") {
        words >> path;
        std::istringstream table(ReadFile(resolve(path)));
        std::string row;
        int rowNumber = 0;
        while (std::getline(table, row)) {
          ++rowNumber;
          std::string rowWhere = path + ":" + std::to_string(rowNumber);
          if (!row.empty() && row.back() == '\r') row.pop_back();
          if (row.empty() || row[0] == '#') continue;
          size_t tab = row.find('\t');
          if (tab == std::string::npos || !IsNumber(row.substr(0, tab))) Die(rowWhere + ": expected ID<TAB>TEXT");
          unsigned long stringId = std::stoul(row.substr(0, tab));
          if (stringId > 0xFFFF) Die(rowWhere + ": string id above 65535");
          if (!strings.emplace(stringId, Unescape(row.substr(tab + 1), rowWhere)).second) {
            Die(rowWhere + ": string " + std::to_string(stringId) + " is defined twice");
          }
        }
        continue;
      } else {
        Die(where + ": unknown kind " + kind);
      }
      if (id.empty() || path.empty()) Die(where + ": expected TYPE ID PATH");
      auto known = kTypeIds.find(type);
      if (IsNumber(type)) entry.typeExpr = type;
      else if (known != kTypeIds.end()) entry.typeExpr = std::to_string(known->second);
      else entry.typeExpr = type, entry.typeIsName = true;
      entry.idExpr = id;
      entry.idIsName = !IsNumber(id);
      if (!entry.idIsName && std::stoul(id) > 0xFFFF) Die(where + ": id above 65535");
      if (!seen.insert(entry.typeExpr + "/" + entry.idExpr).second) Die(where + ": " + type + " " + id + " is defined twice");
      entry.path = resolve(path);
      struct stat info;
      if (::stat(entry.path.c_str(), &info) != 0) Die(where + ": missing " + entry.path);
      entry.size = static_cast<long>(info.st_size) - entry.skip;
      if (entry.skip) {
        std::string head = ReadFile(entry.path).substr(0, 2);
        if (head != "BM" || entry.size <= 0) Die(where + ": not a .bmp file: " + entry.path);
      }
      entries.push_back(entry);
    }
  }

  std::ostringstream code;
  code << "// Made by rcgen from the resource manifests; do not edit.\n"
       << "#include \"platform/base/resource.h\"\n\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (e.text) {
      code << "static const char hotarubi_text_" << i << "[] =\n    " << Literal(ReadFile(e.path)) << ";\n";
      continue;
    }
    code << "extern \"C\" const BYTE hotarubi_res_" << i << "[];\n"
         << "__asm__(\".section .rodata\\n.balign 16\\nhotarubi_res_" << i << ":\\n.incbin \\\""
         << AsmPath(AsmPath(e.path)) << "\\\", " << e.skip << "\\n.byte 0\\n.previous\\n\");\n";
  }
  code << "\nconst ResourceEntry g_resourceEntries[] = {\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    code << "    {" << (e.typeIsName ? "0, " + Literal(e.typeExpr) : e.typeExpr + ", nullptr") << ", "
         << (e.idIsName ? "0, " + Literal(e.idExpr) : e.idExpr + ", nullptr") << ", ";
    if (e.text) code << "reinterpret_cast<const BYTE*>(hotarubi_text_" << i << "), sizeof hotarubi_text_" << i << " - 1},\n";
    else code << "hotarubi_res_" << i << ", " << e.size << "},\n";
  }
  code << "    {0, nullptr, 0, nullptr, nullptr, 0}};\n"
       << "const size_t g_resourceEntryCount = " << entries.size() << ";\n\n"
       << "const StringResourceEntry g_stringEntries[] = {\n";
  for (const auto& [stringId, text] : strings) code << "    {" << stringId << ", " << Literal(text) << "},\n";
  code << "    {0xFFFFFFFFu, nullptr}};\n"
       << "const size_t g_stringEntryCount = " << strings.size() << ";\n";

  std::ofstream file(out, std::ios::binary);
  file << code.str();
  if (!file) Die("cannot write " + out);
  if (!depfile.empty()) {
    std::ofstream deps(depfile);
    deps << DepPath(out) << ":";
    for (const std::string& input : inputs) deps << " \\\n  " << DepPath(input);
    deps << "\n";
  }
  return 0;
}
