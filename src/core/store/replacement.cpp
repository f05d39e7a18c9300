/*
 * Swaps a set of prepared items into place by renames, and can take the swap back from what lies
 * on the disk. A caller constructs the object, builds each item at the path from prepare(), then
 * calls commit(). The marker file decides everything: while it stands, the old items are to be put
 * back; once it is renamed, the new ones count.
 */
#include "core/store/replacement.h"

#include "platform/files.h"
#include "support/atomic_file.h"
#include "support/console.h"
#include "support/error.h"

#include <QFileInfo>

namespace {

// The three paths share one folder, so the swap is a rename within it. An item "x" has "~x.new"
// and "~x.old" beside it; for a link, they stand beside the link's target.
struct Places {
    Places(const QString& folder, const QString& name)
    {
        // Where the user has linked an item to another disk, that is where it is replaced.
        const QFileInfo item(folder + '/' + name);
        const QFileInfo real(item.isSymLink() ? item.symLinkTarget() : item.filePath());
        target = real.filePath();
        fresh = real.path() + "/~" + real.fileName() + ".new";
        old = real.path() + "/~" + real.fileName() + ".old";
    }

    QString target;
    QString fresh;
    QString old;
};

QString marker_in(const QString& folder)
{
    return folder + "/~restoring";
}

} // namespace

Replacement::Replacement(QString folder, QStringList names)
    : _folder(std::move(folder)), _names(std::move(names))
{
    // The undo has to come first: after a cut-off swap, the ".old" items may be the only copies of
    // the old content, and the cleanup deletes them.
    undo_interrupted(_folder, _names);
    _remove_leftovers();
}

Replacement::~Replacement()
{
    try {
        // While the marker stands, the ".old" items are still needed for the undo. No exception
        // may leave a destructor, so a failure is only printed.
        if (!is_interrupted(_folder))
            _remove_leftovers();
    } catch (const std::exception& error) {
        print_line(error_text(error), stderr); // they only take room, and the next replacement tries again
    }
}

QString Replacement::prepare(const QString& name)
{
    _prepared += name;
    return Places(_folder, name).fresh;
}

void Replacement::commit()
{
    // The marker lists the items that were not there before, which an undo has to take away.
    QStringList added;
    for (const QString& name : _prepared) {
        if (!QFileInfo::exists(Places(_folder, name).target))
            added += name;
    }
    write_atomically(marker_in(_folder), added.join('\n').toUtf8());
    try {
        for (const QString& name : _prepared) {
            const Places places(_folder, name);
            if (!added.contains(name))
                platform::rename_over(places.target, places.old);
            platform::rename_over(places.fresh, places.target);
        }
        // Renamed rather than removed, because that is on the disk before the old items go.
        platform::rename_over(marker_in(_folder), marker_in(_folder) + ".done");
    } catch (const std::exception& error) {
        // If the undo fails too, its error carries the first one as a prefix; otherwise the first
        // error goes on to the caller.
        with_error_prefix(error_text(error) + '\n', [&] { undo_interrupted(_folder, _names); });
        throw;
    }
}

bool Replacement::is_interrupted(const QString& folder)
{
    return QFileInfo::exists(marker_in(folder));
}

void Replacement::undo_interrupted(const QString& folder, const QStringList& names)
{
    if (!is_interrupted(folder))
        return;
    // An empty marker splits into one empty text, which matches no item's name.
    const QStringList added = QString::fromUtf8(read_file(marker_in(folder))).split('\n');
    for (const QString& name : names) {
        const Places places(folder, name);
        const bool moved_aside = QFileInfo::exists(places.old);
        // If the swap stopped between the two renames, the target is missing and only the old item
        // goes back. If it stopped after both, the new item first returns to its ".new" path. An
        // item without ".old" that is not listed as added was not reached yet, and its target
        // stays.
        if ((moved_aside || added.contains(name)) && QFileInfo::exists(places.target)) {
            remove_path(places.fresh);
            platform::rename_over(places.target, places.fresh);
        }
        if (moved_aside)
            platform::rename_over(places.old, places.target);
    }
    // The marker goes last, so an undo that is itself cut off can run again; items already put
    // back have no ".old" left and are passed over.
    remove_path(marker_in(folder));
}

void Replacement::_remove_leftovers() const
{
    remove_path(marker_in(_folder) + ".done");
    for (const QString& name : _names) {
        const Places places(_folder, name);
        remove_path(places.fresh);
        remove_path(places.old);
    }
}
