#pragma once

#include <QWidget>

class OneWindowModel;
class SnippetStore;

// The content of the settings window.
class OneWindowView : public QWidget {
    Q_OBJECT
public:
    OneWindowView(OneWindowModel& model, SnippetStore& store, QWidget* parent = nullptr);

private:
    OneWindowModel& m_model;
    SnippetStore& m_store;
};
