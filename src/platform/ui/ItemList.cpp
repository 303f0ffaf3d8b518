/*
 * Keeps items in row order, each with the name of its template, and serves them to views as a flat
 * model. Rows change only between the matching begin and end calls of the model, which views rely
 * on to stay in step. countChanged comes after the end call, so its receivers see a consistent
 * list.
 */
#include "platform/ui/ItemList.h"

namespace quorrel::ui {

ItemList::ItemList(const QString& name, QObject* parent, bool visible) : QAbstractListModel(parent), _visible(visible)
{
    setObjectName(name);
}

void ItemList::setVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    emit visibleChanged();
}

void ItemList::setTemplate(const QString& templateName, Template make)
{
    // A second factory under the same name replaces the first; items already made are kept.
    _templates.insert(templateName, std::move(make));
}

QObject* ItemList::instantiate(const QString& templateName, int row)
{
    const auto found = _templates.constFind(templateName);
    if (found == _templates.constEnd())
        return nullptr;
    // The factory runs before any model call, so a null result leaves the views untouched.
    QObject* item = (*found)();
    if (!item)
        return nullptr;
    item->setParent(this);
    // With 3 items, row -1 or 7 becomes 3, the append position.
    if (row < 0 || row > count())
        row = count();
    beginInsertRows({}, row, row);
    _items.insert(row, Entry{item, templateName});
    endInsertRows();
    emit countChanged();
    return item;
}

bool ItemList::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        return false;
    if (from == to)
        return true;
    // Qt's destination row counts positions before the move: moving down lands before row to + 1.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // For A, B, C, moving row 0 to 2 gives Qt 3 but QList 2; both mean B, C, A.
    _items.move(from, to);
    endMoveRows();
    return true;
}

bool ItemList::remove(int row)
{
    if (row < 0 || row >= count())
        return false;
    beginRemoveRows({}, row, row);
    QObject* item = _items.takeAt(row).item;
    endRemoveRows();
    item->deleteLater();
    emit countChanged();
    return true;
}

void ItemList::clear()
{
    if (_items.isEmpty())
        return;
    beginResetModel();
    // Empties the list inside the reset but keeps the pointers, so deletion is scheduled once
    // views have let go of the rows.
    const auto removed = std::exchange(_items, {});
    endResetModel();
    for (const Entry& entry : removed)
        entry.item->deleteLater();
    emit countChanged();
}

QObject* ItemList::at(int row) const { return row >= 0 && row < count() ? _items.at(row).item : nullptr; }

int ItemList::indexOf(const QObject* item) const
{
    for (int row = 0; row < count(); ++row)
        if (_items.at(row).item == item)
            return row;
    // remove(int) refuses -1, so removing an unknown item returns false.
    return -1;
}

QString ItemList::templateOf(int row) const
{
    return row >= 0 && row < count() ? _items.at(row).templateName : QString();
}

// A valid parent is a row, and rows here have no children.
int ItemList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ItemList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = _items.at(index.row());
    switch (role) {
    case ItemRole: return QVariant::fromValue(entry.item);
    case TemplateRole: return entry.templateName;
    default: return {};
    }
}

QHash<int, QByteArray> ItemList::roleNames() const { return {{ItemRole, "item"}, {TemplateRole, "template"}}; }

} // namespace quorrel::ui
