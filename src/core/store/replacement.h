#pragma once

#include <QStringList>

/// Replaces several files or folders of one folder, all or none, also if the program is killed half-way.
///
/// Each new item is built beside its target as "~name.new". The swap renames the target to "~name.old" and
/// the new item into its place. A marker file stands from before the first rename until after the last;
/// whoever finds it puts the old items back.
class Replacement {
public:
    /// `names` are all the items that a replacement in this folder can ever touch.
    Replacement(QString folder, QStringList names);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    /// The path at which to build the item's new content.
    QString prepare(const QString& name);
    void commit();

    static bool is_interrupted(const QString& folder);
    /// Puts back the items of a swap that was cut off; does nothing if there was none.
    static void undo_interrupted(const QString& folder, const QStringList& names);

private:
    void _remove_leftovers() const;

    QString _folder;
    QStringList _names;
    QStringList _prepared;
};
