/*
 * Shows the tips of table dicas one at a time and ties a check box to the flag in system row 25.
 * The first show reads the flag and loads the tips into m_dicas; after that the navigation buttons
 * go through Mostra, which holds m_atual in range and sets their enabled state. Closing the dialog
 * ends in done, where the flag is written.
 */
#include "browser/uDicaDoDia.h"
#include "ui_uDicaDoDia.h"

#include "browser/DataForm.h"
#include "browser/VisorRTF.h"
#include "common/DataModulePrincipal.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"

#include <QRandomGenerator>
#include <QSqlQuery>

namespace {

const QString kTitulo = QString::fromUtf8("Você Sabia?");
const QString kDescricaoFlag = QStringLiteral("Exibir dica ao iniciar a tec");

} // namespace

TfrmDicaDoDia::TfrmDicaDoDia(Tdm1 &dm, int tag, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmDicaDoDia>()), m_dm(dm), m_tag(tag)
{
    ui->setupUi(this);
    VisorRTF::LigaLinks(ui->DBRichEdit1);
    connect(ui->btnSair, &QAbstractButton::clicked, this, &TfrmDicaDoDia::btnSairClick);
    connect(ui->nbFirst, &QAbstractButton::clicked, this, [this] { Mostra(0); });
    connect(ui->nbPrior, &QAbstractButton::clicked, this, [this] { Mostra(m_atual - 1); });
    // The index may fall outside the list, as -1 does for nbPrior; Mostra brings it back to the
    // nearest end.
    connect(ui->nbNext, &QAbstractButton::clicked, this, [this] { Mostra(m_atual + 1); });
    connect(ui->nbLast, &QAbstractButton::clicked, this,
            [this] { Mostra(int(m_dicas.size()) - 1); });
}

TfrmDicaDoDia::~TfrmDicaDoDia() = default;

bool TfrmDicaDoDia::ExibeAoIniciar(Connection &db)
{
    const QVariant flag = db.value(QStringLiteral("SELECT conteudo FROM system WHERE cod = 25"));
    return !flag.isValid() || flag.toString().trimmed() == QLatin1String("1");
}

int TfrmDicaDoDia::Sorteia(const QList<int> &ids, quint32 acaso)
{
    if (ids.isEmpty())
        return -1;
    // The remainder is a valid index: with 4 ids, acaso 10 gives index 2. An empty list must leave
    // earlier, or this would divide by zero.
    return ids.at(int(acaso % quint32(ids.size())));
}

void TfrmDicaDoDia::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado)
        return;
    m_mostrado = true;
    try {
        Connection &db = m_dm.dbt_tec();
        ui->cbExibir->setVisible(BaseChamada(db, QStringLiteral("sardivadb")));
        // Read even when the box is hidden, because done writes the box's state back in either
        // case.
        leFlag();
        QSqlQuery query = db.select(QStringLiteral("SELECT id, Dica FROM dicas ORDER BY id"));
        m_dicas.clear();
        QList<int> ids;
        while (query.next()) {
            m_dicas << std::pair{query.value(0).toInt(), query.value(1).toString()};
            ids << m_dicas.last().first;
        }
        int indice = 0;
        if (m_tag == 0) {
            // Any tip may come up, each as often as the others.
            const int id = Sorteia(ids, QRandomGenerator::global()->generate());
            // With no tips both calls give -1, and Mostra then shows an empty text.
            indice = int(ids.indexOf(id));
        }
        Mostra(indice);
    } catch (const TecError &erro) {
        Dialogs::critical(this, kTitulo, erro.message());
    }
}

void TfrmDicaDoDia::leFlag()
{
    Connection &db = m_dm.dbt_tec();
    const QVariant flag = db.value(QStringLiteral("SELECT conteudo FROM system WHERE cod = 25"));
    if (flag.isValid()) {
        // Only "0" checks the box; gravaFlag stores a checked box as "0" too, so the two must
        // change together.
        ui->cbExibir->setChecked(flag.toString().trimmed() == QLatin1String("0"));
        return;
    }
    db.execute(QStringLiteral(
                   "INSERT INTO system (C, COD, Descricao, Conteudo, OLE) VALUES (?, ?, ?, ?, ?)"),
               {28, 25, kDescricaoFlag, QStringLiteral("0"), QString()});
    ui->cbExibir->setChecked(true);
}

int TfrmDicaDoDia::DicaAtual() const
{
    return m_atual >= 0 ? m_dicas.at(m_atual).first : -1;
}

void TfrmDicaDoDia::Mostra(int indice)
{
    // Handled apart because qBound needs an upper limit not below the lower one, and an empty list
    // would give -1.
    if (m_dicas.isEmpty()) {
        m_atual = -1;
        ui->DBRichEdit1->clear();
    } else {
        m_atual = qBound(0, indice, int(m_dicas.size()) - 1);
        VisorRTF::Mostra(ui->DBRichEdit1, m_dicas.at(m_atual).second);
    }
    const bool antes = m_atual > 0;
    // With 3 tips, index 0 enables only next and last, index 2 only first and prior; -1 disables
    // all four.
    const bool depois = m_atual >= 0 && m_atual < m_dicas.size() - 1;
    ui->nbFirst->setEnabled(antes);
    ui->nbPrior->setEnabled(antes);
    ui->nbNext->setEnabled(depois);
    ui->nbLast->setEnabled(depois);
}

void TfrmDicaDoDia::btnSairClick()
{
    // Closing a QDialog goes through reject to done, so the flag is written on this path too.
    close();
}

void TfrmDicaDoDia::gravaFlag()
{
    Connection &db = m_dm.dbt_tec();
    const QString valor = ui->cbExibir->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    if (db.execute(QStringLiteral("UPDATE system SET conteudo = ? WHERE cod = 25"), {valor}) > 0)
        return;
    // No row changed: the value may be the same already, or the row missing.
    if (db.value(QStringLiteral("SELECT COUNT(*) FROM system WHERE cod = 25")).toInt() == 0)
        db.execute(QStringLiteral("INSERT INTO system (COD, Descricao, Conteudo) VALUES (?, ?, ?)"),
                   {25, kDescricaoFlag, valor});
}

void TfrmDicaDoDia::done(int result)
{
    try {
        gravaFlag();
    } catch (const TecError &erro) {
        Dialogs::critical(this, kTitulo, erro.message());
    }
    // Outside the try, so a flag that could not be saved is reported but does not keep the window
    // open.
    QDialog::done(result);
}
