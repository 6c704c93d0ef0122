// The project file as orvpack and the tests handle it: read from a path of the host's file
// system, and written from a SetupProject. Apart from the stub's reading (setup_project.cpp)
// so that the stub does not link it.
#include "base/byte_source.hpp"
#include "base/error.hpp"
#include "project/setup_project.hpp"

namespace setup {

namespace {

void AppendList(std::string& out, const StringList& list) {
  for (const auto& line : list) out.append(line).append("\r\n");
  out.append("$\r\n");
}

void AppendLine(std::string& out, std::string_view line) { out.append(line).append("\r\n"); }

}  // namespace

void LoadSetupProject(const std::string& path, SetupProject& project) {
  std::string text;
  if (!ReadWholeFile(path, text)) throw Error("Cannot open file \"" + path + "\"");
  ParseSetupProject(text, project);
}

std::string FormatSetupProject(const SetupProject& p) {
  std::string out;
  AppendList(out, p.Commands);
  AppendList(out, p.StatementIds);
  AppendList(out, p.ParameterLines);
  AppendList(out, p.StatementFlags);
  AppendLine(out, p.ProductCode);
  AppendLine(out, p.Title);
  AppendList(out, p.PlugInCommands);
  AppendLine(out, p.Publisher);
  AppendLine(out, p.Contact);
  AppendLine(out, p.HelpLink);
  AppendLine(out, p.UrlUpdateInfo);
  AppendLine(out, p.Comments);
  AppendList(out, p.StatementMedia);
  AppendLine(out, std::to_string(p.DataLocationMode));
  AppendList(out, p.ComponentSizes);
  AppendLine(out, p.RevisionCode);
  AppendList(out, p.FolderMappings);
  return out;
}

}  // namespace setup
