#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <initializer_list>
#include <utility>

// A map from text keys, iterated in key order, kept in parts by the keys' first two characters.
// Copies share the parts, so changing one copy of a large map copies only the part it touches
// (a few dozen entries) instead of every entry.
template <typename Value> class PartitionedStringMap {
    using Part = QMap<QString, Value>;
    using Parts = QMap<quint32, Part>;

public:
    class const_iterator {
    public:
        const QString& key() const { return m_entry.key(); }
        const Value& value() const { return m_entry.value(); }
        const Value& operator*() const { return m_entry.value(); }
        const Value* operator->() const { return &m_entry.value(); }
        const_iterator& operator++() {
            if (++m_entry == m_part->cend() && ++m_part != m_partsEnd)
                m_entry = m_part->cbegin();
            return *this;
        }
        bool operator==(const const_iterator& other) const {
            return m_part == other.m_part && (m_part == m_partsEnd || m_entry == other.m_entry);
        }

    private:
        friend class PartitionedStringMap;
        const_iterator(typename Parts::const_iterator part, typename Parts::const_iterator partsEnd)
            : m_part(part), m_partsEnd(partsEnd) {
            if (m_part != m_partsEnd)
                m_entry = m_part->cbegin();
        }
        typename Parts::const_iterator m_part;
        typename Parts::const_iterator m_partsEnd;
        typename Part::const_iterator m_entry;
    };

    PartitionedStringMap() = default;
    PartitionedStringMap(std::initializer_list<std::pair<QString, Value>> entries) {
        for (const auto& [key, value] : entries)
            insert(key, value);
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Nothing when the key is absent.
    const Value* find(const QString& key) const {
        auto part = m_parts.constFind(partKey(key));
        if (part == m_parts.cend())
            return nullptr;
        auto entry = part->constFind(key);
        return entry == part->cend() ? nullptr : &entry.value();
    }
    // Nothing when the key is absent; unlike operator[], never inserts.
    Value* findToChange(const QString& key) {
        auto part = m_parts.find(partKey(key));
        if (part == m_parts.end())
            return nullptr;
        auto entry = part->find(key);
        return entry == part->end() ? nullptr : &entry.value();
    }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    Value value(const QString& key) const {
        const Value* found = find(key);
        return found ? *found : Value();
    }

    // Inserts a default value when the key is absent.
    Value& operator[](const QString& key) {
        Part& part = m_parts[partKey(key)];
        const qsizetype before = part.size();
        Value& value = part[key];
        m_size += part.size() - before;
        return value;
    }
    void insert(const QString& key, Value value) { (*this)[key] = std::move(value); }
    void remove(const QString& key) {
        auto part = m_parts.find(partKey(key));
        if (part == m_parts.end())
            return;
        m_size -= part->remove(key);
        // No empty parts, so that equal maps have equal parts.
        if (part->isEmpty())
            m_parts.erase(part);
    }

    QList<QString> keys() const {
        QList<QString> all;
        all.reserve(m_size);
        for (const Part& part : m_parts)
            all.append(part.keys());
        return all;
    }

    const_iterator cbegin() const { return const_iterator(m_parts.cbegin(), m_parts.cend()); }
    const_iterator cend() const { return const_iterator(m_parts.cend(), m_parts.cend()); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }

    bool operator==(const PartitionedStringMap& other) const = default;

private:
    // The first two UTF-16 units, a missing one as 0. Every key of one part sorts before every key of a later
    // part; a number rather than a text spares a lookup its allocation.
    static quint32 partKey(const QString& key) {
        const quint32 first = key.size() > 0 ? key[0].unicode() : 0;
        const quint32 second = key.size() > 1 ? key[1].unicode() : 0;
        return first << 16 | second;
    }

    Parts m_parts;
    qsizetype m_size = 0;
};
