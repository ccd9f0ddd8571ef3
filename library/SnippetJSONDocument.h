#pragma once

#include "library/SnippetJSONNode.h"

#include <QByteArray>
#include <vector>

// A JSON text as SnippetJSONReader read it: a copy of the text and one flat list of entries.
class SnippetJSONDocument {
public:
    SnippetJSONNode root() const { return {m_entries.data(), m_source.constData(), 0}; }

private:
    friend class SnippetJSONReader;

    QByteArray m_source;
    std::vector<SnippetJSONNode::Entry> m_entries;
};
