#include "data/StoredValue.h"

#include <cstring>

bool StoredValue::operator==(const StoredValue &other) const {
    if (type != other.type)
        return false;
    switch (type) {
    case Type::Null:
        return true;
    case Type::Integer:
        return integer == other.integer;
    case Type::Real:
        return std::memcmp(&real, &other.real, sizeof real) == 0;
    case Type::Text:
    case Type::Blob:
        return bytes == other.bytes;
    }
    return false;
}
