#include "manager/URestauraBKP.h"
#include "ui_URestauraBKP.h"

#include "common/DataModulePrincipal.h"
#include "common/VelmTools.h"
#include "manager/PersonalBackup.h"
#include "manager/ServerControl.h"
#include "manager/TableFiles.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/zip/ZipArchive.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TfrmRestauraBkp::TfrmRestauraBkp(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmRestauraBkp>())
{
    ui->setupUi(this);
    connect(ui->btnExecutar, &QPushButton::clicked, this, &TfrmRestauraBkp::btnExecutarClick);
    connect(ui->btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnArquivo, &QToolButton::clicked, this, &TfrmRestauraBkp::btnArquivoClick);
}

TfrmRestauraBkp::~TfrmRestauraBkp() = default;

void TfrmRestauraBkp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmRestauraBkp::FormShow() {}

void TfrmRestauraBkp::btnArquivoClick()
{
    const QString chosen =
        Dialogs::openFileName(this, windowTitle(), GetTecFolder() + QStringLiteral("backup"),
                              QStringLiteral("Arquivos de Backup (*.bkp)"));
    if (!chosen.isEmpty())
        ui->edtArquivo->setText(chosen);
}

void TfrmRestauraBkp::btnExecutarClick()
{
    if (ui->edtArquivo->text().trimmed().isEmpty()) {
        Dialogs::warning(this, windowTitle(),
                         QStringLiteral("Por favor, informe o arquivo a ser restaurado."));
        ui->edtArquivo->setFocus();
        return;
    }
    const QString archive = QDir::fromNativeSeparators(RestoreArchiveName(ui->edtArquivo->text()));
    if (!QFile::exists(archive)) {
        Dialogs::warning(this, windowTitle(), QStringLiteral("Arquivo solicitado NÃO ENCONTRADO."));
        return;
    }
    if (!archive.endsWith(QLatin1String(".bkp"), Qt::CaseInsensitive)) {
        Dialogs::warning(this, windowTitle(), QStringLiteral("Arquivo não é do tipo esperado."));
        return;
    }

    const QString dataFolder = GetDataTecDir();
    const QString failed = QStringLiteral("Não foi possível restaurar backup.");
    // The archive is unpacked and checked while the server still runs: an archive that does not
    // read cleanly or holds anything but the personal tables changes nothing. One made on
    // another installation may carry another password: the user is asked for it.
    QTemporaryDir staging(GetTecFolder() + QStringLiteral("mysql/restore-XXXXXX"));
    QByteArray password;
    try {
        password = ArchivePassword();
    } catch (const TecError &) {
        // None configured: the archive's own password is asked for below.
    }
    QString prompt = QStringLiteral("A senha desta instalação não abre o arquivo de backup.\n"
                                    "Informe a senha do arquivo:");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (;;) {
        try {
            if (!staging.isValid())
                throw TecError(staging.errorString());
            UnpackBackup(archive, password, staging.path());
            break;
        } catch (const TecError &) {
            QApplication::restoreOverrideCursor();
            if (!staging.isValid() || !ZipArchive::PasswordRefused(archive, password)) {
                Dialogs::critical(this, windowTitle(), failed);
                return;
            }
            const std::optional<QString> typed = Dialogs::password(this, windowTitle(), prompt);
            if (!typed)
                return; // the user gave up; nothing has changed
            password = typed->toLatin1();
            prompt = QStringLiteral("A senha informada não abre o arquivo de backup.\n"
                                    "Informe a senha do arquivo:");
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }

    QDir().mkpath(dataFolder);
    TableFileSwap swap(dataFolder, staging.path(), staging.path() + QStringLiteral("/old"));
    const QStringList tables = swap.StagedTables();
    if (tables.isEmpty()) {
        QApplication::restoreOverrideCursor();
        Dialogs::critical(this, windowTitle(),
                          QStringLiteral("Não foi possível restaurar backup: o arquivo não contém "
                                         "nenhuma das tabelas pessoais. Nenhuma tabela foi "
                                         "alterada."));
        return;
    }
    // The server stops while the tables are replaced: Velmora and Dravik lose their connection.
    if (OtherProgramsConnected()) {
        QApplication::restoreOverrideCursor();
        if (!ConfirmStopUnderOtherPrograms(this, windowTitle(), QStringLiteral("a restauração"),
                                           QStringLiteral("Deseja restaurar agora?")))
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // The restored tables count only when the server reads them: a table the archive carried
    // damaged (its files zipped sound) puts every old file back.
    QString message = failed;
    bool applied = false;
    const auto stop = [] {
        if (DMPrincipal)
            DMPrincipal->velmdb().disconnect();
        return StopServerConfirmed();
    };
    try {
        if (!StopServerConfirmed())
            throw TecError(QStringLiteral("O servidor de banco de dados não parou."));
        swap.Apply(tables);
        applied = true;
        StartServer();
        if (const auto damaged = FailedTableChecks(tables); !damaged.empty()) {
            message = QStringLiteral("Não foi possível restaurar backup: a tabela %1 do arquivo "
                                     "está danificada. Nenhuma tabela foi alterada.")
                          .arg(damaged.front().first);
            throw TecError(damaged.front().second);
        }
        // As before a restore: the server stays stopped until the programs start again.
        stop();
        swap.Commit();
    } catch (const TecError &) {
        try {
            if (applied) {
                if (!stop()) {
                    staging.setAutoRemove(false); // the old files wait there to be put back
                    throw TecError(QStringLiteral("O servidor de banco de dados não parou."));
                }
                swap.Rollback(tables);
            }
            StartServer();
        } catch (const TecError &) {
            // The message below already says the restore failed; the tray shows the state.
        }
        QApplication::restoreOverrideCursor();
        Dialogs::critical(this, windowTitle(), message);
        return;
    }
    QApplication::restoreOverrideCursor();
    Dialogs::information(this, windowTitle(),
                         QStringLiteral("Procedimento executado com sucesso.\r"
                                        "Por favor, re-inicie a sua TEC para concluir as "
                                        "alterações."));
    done(Restored);
}
