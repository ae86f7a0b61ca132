#include "option_rules.h"

std::string refuse_given_twice(const std::string& name, std::set<std::string>& given) {
    if (!given.insert(name).second) {
        return name + " is given twice; give it once";
    }
    return "";
}
