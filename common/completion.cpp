#include "completion.h"

#include "text.h"

namespace {

// The shell function's name: the command's with every other character than a letter, digit
// or underscore as an underscore.
std::string function_name(const std::string& command) {
    std::string name = "_";
    for (const char c : command) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        name += plain ? c : '_';
    }
    return name;
}

// The completion of the value `$value` of one option, as a branch of a case statement.
std::string value_branch(const OptionSyntax& option) {
    const std::string words = shell_quoted(join(option.words, " "));
    std::string action;
    switch (option.value) {
        case ValueKind::kNone:
            return "";
        case ValueKind::kText:
            action = "return 0";
            break;
        case ValueKind::kWords:
            action = "mapfile -t COMPREPLY < <(compgen -W " + words + " -- \"$value\"); return 0";
            break;
        case ValueKind::kList:
            action = "mapfile -t COMPREPLY < <(compgen -P \"${value%\"${value##*,}\"}\" -W " +
                     words + " -- \"${value##*,}\"); compopt -o nospace; return 0";
            break;
        case ValueKind::kFile:
            action =
                "compopt -o filenames; mapfile -t COMPREPLY < <(compgen -f -- \"$value\"); return "
                "0";
            break;
        case ValueKind::kFolder:
            action =
                "compopt -o filenames; mapfile -t COMPREPLY < <(compgen -d -- \"$value\"); return "
                "0";
            break;
    }
    return "        " + option.name + ") " + action + " ;;\n";
}

}  // namespace

std::string bash_completion_script(const std::string& command,
                                   const std::vector<OptionSyntax>& options) {
    std::vector<std::string> names;
    std::string branches;
    for (const OptionSyntax& option : options) {
        names.push_back(option.name);
        branches += value_branch(option);
    }
    const std::string function = function_name(command);
    return "# bash completion for " + command + ", made from its option table.\n" + function +
           "() {\n"
           "    local current=${COMP_WORDS[COMP_CWORD]} option= value=\n"
           "    COMPREPLY=()\n"
           "    # bash splits --option=VALUE at the \"=\" into three words.\n"
           "    if [[ $current == = ]]; then\n"
           "        option=${COMP_WORDS[COMP_CWORD - 1]}\n"
           "    elif ((COMP_CWORD > 2)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then\n"
           "        option=${COMP_WORDS[COMP_CWORD - 2]} value=$current\n"
           "    elif ((COMP_CWORD > 1)); then\n"
           "        option=${COMP_WORDS[COMP_CWORD - 1]} value=$current\n"
           "    fi\n"
           "    case $option in\n" +
           branches +
           "    esac\n"
           "    mapfile -t COMPREPLY < <(compgen -W " +
           shell_quoted(join(names, " ")) +
           " -- \"$current\")\n"
           "}\n"
           "complete -F " +
           function + " " + command + "\n";
}
