// What a program and its own page hand each other: the values a page's script
// knows (null, a flag, a number, a text, a list, a record), without Qt.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tk {

class PageValue {
public:
    using List = std::vector<PageValue>;
    using Record = std::vector<std::pair<std::string, PageValue>>;

    PageValue() = default;  // null
    PageValue(bool flag) : value_(flag) {}
    PageValue(int number) : value_(static_cast<double>(number)) {}
    PageValue(double number) : value_(number) {}
    PageValue(std::string text) : value_(std::move(text)) {}
    PageValue(const char* text) : value_(std::string(text)) {}
    PageValue(List list) : value_(std::move(list)) {}
    PageValue(Record record) : value_(std::move(record)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    // Each reads its own kind and gives `otherwise` for any other.
    bool flag(bool otherwise = false) const { return get<bool>(otherwise); }
    double number(double otherwise = 0) const { return get<double>(otherwise); }
    std::string text(const std::string& otherwise = {}) const { return get<std::string>(otherwise); }
    const List* list() const { return std::get_if<List>(&value_); }
    const Record* record() const { return std::get_if<Record>(&value_); }
    // A record's field; null when there is none.
    const PageValue& operator[](const std::string& field) const;

    using Variant = std::variant<std::monostate, bool, double, std::string, List, Record>;
    const Variant& variant() const { return value_; }

    bool operator==(const PageValue&) const = default;

private:
    template <typename T>
    T get(const T& otherwise) const
    {
        const T* v = std::get_if<T>(&value_);
        return v ? *v : otherwise;
    }

    Variant value_;
};

inline const PageValue& PageValue::operator[](const std::string& field) const
{
    static const PageValue none;
    if (const Record* r = record())
        for (const auto& [name, value] : *r)
            if (name == field) return value;
    return none;
}

}  // namespace tk
