/*
 * Runs the backup dialog: it proposes a file name, lets the user change it, and writes the
 * personal tables while the server is down. The order in btnExecutarClick matters. Questions,
 * table compaction and the password come while the server still runs; then it is stopped, the
 * archive is written and the server is started again, whether or not the backup worked. The dialog
 * closes itself only after a successful backup.
 */
#include "manager/UBakup.h"
#include "ui_UBakup.h"

#include "common/DataModulePrincipal.h"
#include "common/VelmTools.h"
#include "manager/PersonalBackup.h"
#include "manager/ServerControl.h"
#include "manager/TableFiles.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kFilter = QStringLiteral("Arquivos de Backup (*.bkp)");
}

TfrmBackup::TfrmBackup(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmBackup>())
{
    ui->setupUi(this);
    connect(ui->btnExecutar, &QPushButton::clicked, this, &TfrmBackup::btnExecutarClick);
    connect(ui->btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnArquivo, &QToolButton::clicked, this, &TfrmBackup::btnArquivoClick);
}

TfrmBackup::~TfrmBackup() = default;

void TfrmBackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on each show event, so a name edited earlier gives way to the default again.
    FormShow();
}

void TfrmBackup::FormShow()
{
    const QString name = DefaultBackupName(GetTecFolder(), m_today);
    // Creates the month's folder already now, so it exists when the save dialog is opened on this
    // path.
    QDir().mkpath(QFileInfo(name).path());
    ui->edtArquivo->setText(QDir::toNativeSeparators(name));
}

void TfrmBackup::btnArquivoClick()
{
    const QString chosen =
        Dialogs::saveFileName(this, windowTitle(), ui->edtArquivo->text(), kFilter);
    // An empty answer means the dialog was cancelled, and the text in the edit stays.
    if (!chosen.isEmpty())
        ui->edtArquivo->setText(chosen);
}

void TfrmBackup::btnExecutarClick()
{
    const QString archive = QDir::fromNativeSeparators(
        BackupArchiveName(ui->edtArquivo->text(), GetTecFolder(), m_today));
    // The server stops while the archive is written: Velmora and Dravik lose their connection.
    if (OtherProgramsConnected() &&
        !ConfirmStopUnderOtherPrograms(this, windowTitle(), QStringLiteral("o backup"),
                                       QStringLiteral("Deseja fazer o backup agora?")))
        return;

    // Compacting first keeps the archive small; a table that cannot be optimised is still saved.
    if (DMPrincipal) {
        // Needs a running server, hence its place before the stop. Indexes 0 to 5, debito to
        // planilhacfg, are sent with a closing semicolon, the rest without.
        for (qsizetype i = 0; i < PersonalTables().size(); ++i) {
            try {
                DMPrincipal->RunSQL(QStringLiteral("OPTIMIZE TABLE ") + PersonalTables()[i] +
                                        (i < 6 ? QStringLiteral(";") : QString()),
                                    true);
            } catch (const TecError &) {
            }
        }
    }

    QByteArray password;
    try {
        // Fetched before the server goes down, so a missing password ends the work without cutting
        // off other programs.
        password = ArchivePassword();
    } catch (const TecError &error) {
        Dialogs::critical(this, windowTitle(), error.message());
        return;
    }
    // The user may have typed a folder that does not exist yet.
    QDir().mkpath(QFileInfo(archive).path());

    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    // Our own session is closed first, as the server is about to end it anyway.
    if (DMPrincipal)
        DMPrincipal->velmdb().disconnect();
    try {
        if (!StopServerConfirmed())
            throw TecError(QStringLiteral("O servidor de banco de dados não parou."));
        const QString dataFolder = GetDataTecDir();
        const int written = WriteBackup(dataFolder, archive, password,
                                        [this](int percent) { ui->Gauge1->setValue(percent); });
        // Override cursors stack, so each set needs one restore. It happens before the message
        // box, which would otherwise show the wait cursor.
        QApplication::restoreOverrideCursor();
        // Zero means that no table file was written; the dialog then stays open.
        if (written <= 0) {
            Dialogs::warning(this, windowTitle(), QStringLiteral("Falha no Backup Cancelado"));
        } else {
            Dialogs::information(this, windowTitle(), QStringLiteral("Backup Ok."));
            done = true;
        }
    } catch (const TecError &) {
        QApplication::restoreOverrideCursor();
        Dialogs::critical(this, windowTitle(), QStringLiteral("Erro ao efetuar o backup."));
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Reached after failures as well, including a server that did not stop, so the other
        // programs can connect again.
        StartServer();
    } catch (const TecError &error) {
        QApplication::restoreOverrideCursor();
        Dialogs::critical(this, windowTitle(), error.message());
        // Set once more just to balance the restore that follows.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    // Depends on the archive alone: a failed server start has been reported above but does not
    // keep the dialog open.
    if (done)
        accept();
}
