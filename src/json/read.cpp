/*
 * Builds the sentences for failed reads and works through the fields a Record has gathered. Each
 * field's reader writes straight into the caller's variable, so finish() returns only success or
 * the first error. An object is matched by key and then checked for absent fields, an array is
 * matched by position, and anything else is a type error naming the record.
 */
#include "json/read.hpp"

namespace lumarro::json {

std::string invalid_type(const Value& found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", unexpected(found), expected);
}

std::string invalid_value(const Value& found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", unexpected(found), expected);
}

std::string invalid_length(size_t n, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", n, expected);
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string unknown_variant(std::string_view found, const std::vector<std::string_view>& variants) {
    std::string expected;
    if (variants.empty()) {
        expected = "there are no variants";
    } else if (variants.size() == 1) {
        expected = fmt::format("`{}`", variants[0]);
    } else if (variants.size() == 2) {
        expected = fmt::format("`{}` or `{}`", variants[0], variants[1]);
    } else {
        expected = "one of ";
        for (size_t i = 0; i < variants.size(); ++i) {
            if (i) expected += ", ";
            expected += fmt::format("`{}`", variants[i]);
        }
    }
    return fmt::format("unknown variant `{}`, expected {}", found, expected);
}

// Fields are written as they are read, so after an error the caller's variables may be partly
// filled.
Status Record::finish() {
    if (v_.is_object()) {
        std::vector<bool> seen(fields_.size(), false);
        for (const auto& [key, value] : v_.as_object()) {
            for (size_t i = 0; i < fields_.size(); ++i) {
                if (fields_[i].key != key) continue;
                // Checked before reading, so a repeated key is refused whatever its second value
                // holds.
                if (seen[i]) return fail(duplicate_field(key));
                seen[i] = true;
                LUM_CHECK(fields_[i].read(value));
                break;
            }
        }
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (seen[i]) continue;
            // Required fields carry an empty set_default, and calling it would throw, so this
            // return must come first.
            if (fields_[i].required) return fail(missing_field(fields_[i].key));
            fields_[i].set_default();
        }
        return {};
    }
    if (v_.is_array()) {
        const auto& items = v_.as_array();
        const std::string expected = fmt::format("struct {} with {} elements", name_, fields_.size());
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (i < items.size()) {
                LUM_CHECK(fields_[i].read(items[i]));
                continue;
            }
            // Past the end: defaulted fields take their defaults until a
            // required one is reached, which names its own position.
            for (size_t j = i; j < fields_.size(); ++j) {
                if (fields_[j].required) return fail(invalid_length(j, expected));
            }
            for (size_t j = i; j < fields_.size(); ++j) fields_[j].set_default();
            break;
        }
        // Tested last, so a bad value in a known position is reported before the surplus.
        if (items.size() > fields_.size()) return fail(invalid_length(items.size(), "fewer elements in array"));
        return {};
    }
    return fail(invalid_type(v_, "struct " + name_));
}

}  // namespace lumarro::json
