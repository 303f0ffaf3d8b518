#pragma once
// An ordered list of items made from templates (a group list, a chat's messages).
//
// A template is a named factory that makes one item: usually an Element with its own texts, images
// and buttons, which the controller fills in. The list owns its items; a removed item is deleted
// later on the main loop, so QML delegates that still hold it see it until then.
// QML shows the list through its model roles: `item` (the item object) and `template` (its template
// name, for choosing a delegate). Use on the main thread only.

#include "platform/ui/Element.h"

#include <QAbstractListModel>
#include <QHash>

#include <functional>

namespace quorrel::ui {

class ItemList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ItemRole = Qt::UserRole + 1, TemplateRole };
    Q_ENUM(Role)

    // Makes one item; the list becomes its parent.
    using Template = std::function<QObject*()>;

    explicit ItemList(const QString& name, QObject* parent = nullptr, bool visible = true);

    [[nodiscard]] bool visible() const { return _visible; }
    void setVisible(bool visible);

    void setTemplate(const QString& templateName, Template make);
    [[nodiscard]] bool hasTemplate(const QString& templateName) const { return _templates.contains(templateName); }

    // Makes an item from the template and inserts it at `row` (appends when row is -1 or past the end).
    // Returns nullptr, inserting nothing, when there is no such template.
    QObject* instantiate(const QString& templateName, int row = -1);
    // Moves the item at `from` to the position `to` (both rows of the list before the move).
    // Returns false when a row is out of range.
    bool move(int from, int to);
    // Removes and deletes the item at `row`; false when out of range.
    bool remove(int row);
    bool remove(QObject* item) { return remove(indexOf(item)); }
    void clear();

    [[nodiscard]] int count() const { return static_cast<int>(_items.size()); }
    [[nodiscard]] QObject* at(int row) const;
    [[nodiscard]] int indexOf(const QObject* item) const;
    [[nodiscard]] QString templateOf(int row) const;
    template <typename T>
    [[nodiscard]] T* itemAt(int row) const
    {
        return qobject_cast<T*>(at(row));
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void visibleChanged();
    void countChanged();

private:
    struct Entry {
        QObject* item;
        QString templateName;
    };

    QList<Entry> _items;
    QHash<QString, Template> _templates;
    bool _visible;
};

} // namespace quorrel::ui
