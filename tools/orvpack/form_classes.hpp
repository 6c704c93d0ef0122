// The class and property tables of dialog forms as Markdown, for docs/dialog-format.md
// (`orvpack form-classes` prints it; a test keeps the document in step).
#pragma once
#include <string>

namespace setup::tools {

std::string DescribeFormClasses();

}  // namespace setup::tools
