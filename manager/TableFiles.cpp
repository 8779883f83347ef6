#include "manager/TableFiles.h"

#include "common/ConfigSettings.h"
#include "common/VelmTools.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

const QStringList &extensions()
{
    static const QStringList list{QStringLiteral(".frm"), QStringLiteral(".MYD"),
                                  QStringLiteral(".MYI")};
    return list;
}

void moveFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::rename(from, to))
        throw TecError(QStringLiteral("Não foi possível mover %1 para %2.")
                           .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
}

} // namespace

const QStringList &PersonalTables()
{
    static const QStringList tables{
        QStringLiteral("debito"),        QStringLiteral("favoritos"),
        QStringLiteral("ids"),           QStringLiteral("item"),
        QStringLiteral("planilha"),      QStringLiteral("planilhacfg"),
        QStringLiteral("debitoatual"),   QStringLiteral("diversos"),
        QStringLiteral("diversosatual"), QStringLiteral("itematual"),
        QStringLiteral("itemcalculo"),   QStringLiteral("itensatual"),
        QStringLiteral("planilhaatual"), QStringLiteral("planilhacalculo"),
        QStringLiteral("planilhatual")};
    return tables;
}

QString NormaliseTableFileName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z0-9_]{1,64})\\.(frm|myd|myi)\\z"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch())
        return {};
    const QString ext = m.captured(2).toLower();
    return m.captured(1).toLower() + (ext == QLatin1String("frm")   ? extensions()[0]
                                      : ext == QLatin1String("myd") ? extensions()[1]
                                                                    : extensions()[2]);
}

QString TableOfFile(const QString &fileName)
{
    return fileName.left(fileName.lastIndexOf(QLatin1Char('.')));
}

QStringList ExistingTableFiles(const QString &dataFolder, const QString &table)
{
    QStringList files;
    const QDir dir(dataFolder);
    for (const QString &ext : extensions()) {
        const QString path = dir.filePath(table + ext);
        if (QFile::exists(path))
            files << path;
    }
    return files;
}

QByteArray ArchivePassword()
{
    QString password = ConfigSettings::SenhaArquivo();
    if (password.isEmpty())
        password = ConfigSettings::SenhaBanco();
    if (password.isEmpty())
        throw TecError(QStringLiteral("A senha dos arquivos compactados não está configurada."));
    return password.toLatin1();
}

TableFileSwap::TableFileSwap(QString dataFolder, QString stagingFolder, QString keepFolder)
    : m_data(std::move(dataFolder)), m_staging(std::move(stagingFolder)),
      m_keep(std::move(keepFolder))
{}

QStringList TableFileSwap::StagedTables() const
{
    QStringList tables;
    for (const QString &file : QDir(m_staging).entryList(QDir::Files, QDir::Name)) {
        const QString table = TableOfFile(file);
        if (NormaliseTableFileName(file) == file && !tables.contains(table))
            tables << table;
    }
    return tables;
}

void TableFileSwap::Apply(const QStringList &tables)
{
    if (!QDir().mkpath(m_keep))
        throw TecError(QStringLiteral("Não foi possível criar a pasta %1.").arg(m_keep));
    QStringList done;
    try {
        for (const QString &table : tables) {
            done << table;
            const QDir data(m_data), staging(m_staging), keep(m_keep);
            for (const QString &ext : extensions()) {
                if (QFile::exists(data.filePath(table + ext)))
                    moveFile(data.filePath(table + ext), keep.filePath(table + ext));
            }
            for (const QString &ext : extensions()) {
                if (QFile::exists(staging.filePath(table + ext)))
                    moveFile(staging.filePath(table + ext), data.filePath(table + ext));
            }
        }
    } catch (const TecError &) {
        Rollback(done);
        throw;
    }
}

void TableFileSwap::Rollback(const QStringList &tables)
{
    const QDir data(m_data), keep(m_keep);
    for (const QString &table : tables) {
        for (const QString &ext : extensions()) {
            const QString kept = keep.filePath(table + ext);
            const QString current = data.filePath(table + ext);
            if (QFile::exists(kept))
                moveFile(kept, current);
            else
                QFile::remove(current); // the table did not exist before
        }
    }
}

void TableFileSwap::Commit()
{
    QDir(m_keep).removeRecursively();
}
