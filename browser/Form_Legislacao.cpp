/*
 * Shows texts grouped by topic, or by state in the regional ICMS view: a list of entries, a grid
 * of the titles under the chosen entry, and a viewer for the current text. m_tag selects the
 * source tables and whether the chosen state is remembered. Control runs one way: a change in the
 * list calls FiltraSQL, which reloads m_textos and the grid, and a change in the grid calls
 * mostraAtual. m_preenchendo silences both signals while code fills the controls.
 */
#include "browser/Form_Legislacao.h"
#include "ui_Form_Legislacao.h"

#include "browser/DataForm.h"
#include "browser/ImpressaoNotas.h"
#include "browser/VisorRTF.h"
#include "common/ConfigSettings.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/richtext/PagedDocument.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSqlQuery>

TFormLegislacao::TFormLegislacao(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FormLegislacao>()), m_dm(dm),
      m_impressao(std::make_unique<ImpressaoNotas>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    ui->Splitter1->setStretchFactor(1, 1);

    QTableWidget *grade = ui->DBGrid1;
    grade->setColumnCount(1);
    grade->setHorizontalHeaderLabels({QString::fromUtf8("Título")});
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->verticalHeader()->hide();
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setWordWrap(true);
    grade->setMinimumWidth(260);
    connect(grade, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_preenchendo)
            mostraAtual();
    });
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!m_preenchendo)
            protegido([this] { FiltraSQL(); });
    });

    VisorRTF::LigaLinks(ui->RichEdit1);
    connect(ui->btnLocalizar, &QAbstractButton::clicked, this, &TFormLegislacao::btnLocalizarClick);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, &TFormLegislacao::btnImprimirClick);
    connect(ui->btnEmail, &QAbstractButton::clicked, this, &TFormLegislacao::btnEmailClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TFormLegislacao::~TFormLegislacao() = default;

// Call this before the first show: showEvent fills the list from the source that m_tag names, and
// does so only once. The text of Panel5 also serves as the title of error messages and the heading
// of what is printed or mailed.
void TFormLegislacao::ICMSRegional()
{
    m_tag = TagICMSRegional;
    ui->Panel5->setText(QStringLiteral("ICMS Regional"));
    ui->Label1->setText(QStringLiteral("Estado"));
    setWindowTitle(QStringLiteral("ICMS Regional"));
}

// Returns false after a TecError has been shown to the user; other exceptions pass through.
bool TFormLegislacao::protegido(const std::function<void()> &acao)
{
    try {
        acao();
        return true;
    } catch (const TecError &erro) {
        Dialogs::critical(this, ui->Panel5->text(), erro.message());
        return false;
    }
}

QStringList TFormLegislacao::Topicos() const
{
    QStringList topicos;
    Connection &db = m_dm.dbt_tec();
    if (m_tag == TagICMSRegional) {
        QSqlQuery query = db.select(QStringLiteral(
            "SELECT DISTINCT Topico FROM icmsregional WHERE Topico IS NOT NULL AND Topico <> ''"));
        while (query.next())
            topicos << query.value(0).toString().trimmed();
    } else {
        const QString linhas =
            db.value(QStringLiteral("SELECT conteudo FROM system WHERE cod = 3")).toString();
        // A run of line breaks counts as one separator, so "A\r\n\r\nB" gives the two topics A and
        // B. Lines of spaces alone are dropped.
        for (const QString &linha : linhas.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
            if (!linha.trimmed().isEmpty())
                topicos << linha.trimmed();
    }
    // Done after the trimming, which can make two stored names equal.
    topicos.removeDuplicates();
    topicos.sort(Qt::CaseInsensitive);
    return topicos;
}

void TFormLegislacao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado)
        return;
    m_mostrado = true;
    protegido([this] {
        const QStringList topicos = Topicos();
        {
            // Filling the list changes its current row, which would start FiltraSQL in the middle.
            // The block ends before the explicit call below, so the texts are read once, and also
            // when no row is chosen.
            m_preenchendo = true;
            const auto fim = qScopeGuard([this] { m_preenchendo = false; });
            ui->ListBox1->clear();
            ui->ListBox1->addItems(topicos);
            int escolhido = topicos.isEmpty() ? -1 : 0;
            if (m_tag == TagICMSRegional) {
                // The state chosen last time; none when it is no longer there.
                const QString estado = ConfigSettings::EstadoRICMS();
                // An exact search: a stored state that is not in the list gives -1, which selects
                // nothing and leaves the grid empty. With no stored state the first entry remains
                // the choice.
                if (!estado.isEmpty())
                    escolhido = int(topicos.indexOf(estado));
            }
            ui->ListBox1->setCurrentRow(escolhido);
        }
        FiltraSQL();
    });
}

// Rebuilds the grid and the viewer for the current entry. Without one no query runs and both end
// up empty. Errors go to the caller, so callers wrap it in protegido.
void TFormLegislacao::FiltraSQL()
{
    m_textos.clear();
    const QListWidgetItem *item = ui->ListBox1->currentItem();
    if (item) {
        // The topic compares without regard to letter case.
        const QString sql = m_tag == TagICMSRegional
                                ? QStringLiteral("SELECT Titulo, Descricao FROM icmsregional "
                                                 "WHERE LOWER(Topico) = LOWER(?) ORDER BY Titulo")
                                : QStringLiteral("SELECT titulo, descricao FROM legislacao "
                                                 "WHERE LOWER(topico) = LOWER(?) ORDER BY titulo");
        // The entry's text is bound as a parameter; only the fixed statement depends on the view.
        QSqlQuery query = m_dm.dbt_tec().select(sql, {item->text()});
        while (query.next())
            m_textos << Texto{query.value(0).toString(), query.value(1).toString()};
    }
    m_preenchendo = true;
    // The guard sets the flag to false and does not restore an earlier value, so FiltraSQL must
    // not be called from a section that still needs the signals silenced.
    const auto fim = qScopeGuard([this] { m_preenchendo = false; });
    QTableWidget *grade = ui->DBGrid1;
    grade->clearContents();
    grade->setRowCount(int(m_textos.size()));
    for (int row = 0; row < m_textos.size(); ++row)
        grade->setItem(row, 0, new QTableWidgetItem(m_textos[row].titulo));
    // Titles wrap, so row heights can be worked out only once the items are in place.
    grade->resizeRowsToContents();
    if (!m_textos.isEmpty())
        grade->setCurrentCell(0, 0);
    mostraAtual();
}

void TFormLegislacao::mostraAtual()
{
    // The row is checked against m_textos and not only against -1: if the query in FiltraSQL
    // throws, the list is already cleared while the grid still holds its old rows.
    const int row = ui->DBGrid1->currentRow();
    VisorRTF::Mostra(ui->RichEdit1,
                     row >= 0 && row < m_textos.size() ? m_textos.at(row).descricao : QString());
}

void TFormLegislacao::btnLocalizarClick()
{
    VisorRTF::Localizar(ui->RichEdit1, this);
}

std::unique_ptr<PagedDocument> TFormLegislacao::DocumentoImpressao()
{
    return m_impressao->Documento(m_dm.dbt_tec(), *ui->RichEdit1, ui->Panel5->text(), nullptr);
}

void TFormLegislacao::btnImprimirClick()
{
    protegido([this] {
        m_impressao->Imprimir(this, m_dm.dbt_tec(), *ui->RichEdit1, ui->Panel5->text(), nullptr);
    });
}

void TFormLegislacao::btnEmailClick()
{
    protegido([this] {
        // Hands over the viewer itself, with any selection in it, where TFormInforme mails a copy
        // that has none.
        m_impressao->Enviar(this, m_dm.dbt_tec(), *ui->RichEdit1, ui->Panel5->text(), nullptr);
    });
}

// Both accepting and rejecting a dialog end here, so the Fechar button also records the state. If
// no state is selected, the stored one is left as it was.
void TFormLegislacao::done(int result)
{
    if (m_tag == TagICMSRegional) {
        if (const QListWidgetItem *item = ui->ListBox1->currentItem()) {
            ConfigSettings::GravaEstadoRICMS(item->text());
            m_dm.AtualizaUsuarioMail(QStringLiteral("ricms"), item->text());
        }
    }
    QDialog::done(result);
}
