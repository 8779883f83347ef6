/*
 * Searches an index by description or by code, lists the hits in a grid and moves the main data to
 * the line chosen there. Localizar decides whether to search, retry or warn, while RealizarBusca
 * fills the shared result list inside a model reset, so the grid follows it. Three flags steer
 * this: one marks a standing result, one blocks a second search during the first, and one lets the
 * search mode change without searching. The event filter empties the boxes when the user moves
 * between them, and the search and the jump run through protegido.
 */
#include "browser/NBuscaPos.h"
#include "ui_NBuscaPos.h"

#include "browser/DataForm.h"
#include "browser/ImpressaoNotas.h"
#include "browser/PosicaoTEC.h"
#include "browser/UAbreRelIndice.h"
#include "browser/UnitDMMoedas.h"
#include "browser/uHistoricos.h"
#include "common/Ajuda.h"
#include "common/CaixaCodigo.h"
#include "common/ConfigSettings.h"
#include "common/RTFTools.h"
#include "common/Tools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/SqlDataset.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QStyleOptionViewItem>

namespace {

const QString kTitulo = QStringLiteral("VELMORA");

// The values are the grid's column numbers; a new column also needs a title in headerData and a
// higher number in columnCount.
enum Coluna
{
    ColPosicao,
    ColDescricao,
    ColConsulta
};

// The picture of a line with a reference address: a small globe, 20 by 20.
QPixmap figuraLink()
{
    QPixmap figura(20, 20);
    // A new pixmap has undefined contents until it is filled.
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 1.4));
    p.setBrush(QColor(0xd8, 0xe8, 0xfa));
    p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(6.5, 2.5, 7, 15));
    p.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
    p.drawLine(QPointF(10, 2.5), QPointF(10, 17.5));
    return figura;
}

// What covers the grid while no result stands: a magnifying glass.
QPixmap figuraBusca()
{
    QPixmap figura(96, 96);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(0xe8, 0xf0, 0xfa));
    p.drawEllipse(QRectF(12, 12, 48, 48));
    // The circle has its centre at 36 and a radius of 24, so its lower right edge lies near 53; a
    // handle starting at 55 joins it under the thick pen.
    p.drawLine(QPointF(55, 55), QPointF(84, 84));
    return figura;
}

// A box holding only blanks counts as empty.
bool preenchida(const QLineEdit *caixa)
{
    return !caixa->text().trimmed().isEmpty();
}

} // namespace

// The grid's view of the result list.
class ModeloIndice : public QAbstractTableModel
{
public:
    // The model holds a reference, not a copy: cells are read from the window's list on each call,
    // so changes to that list belong inside reinicia.
    ModeloIndice(const BuscaIndice::Lista &lista, QObject *parent)
        : QAbstractTableModel(parent), m_lista(lista), m_link(figuraLink())
    {}

    void reinicia(const std::function<void()> &muda)
    {
        // `muda` runs between the two reset calls, so attached views drop their old indexes and
        // read the row count again afterwards.
        beginResetModel();
        muda();
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent means a cell, and cells of a flat table have no children.
        return parent.isValid() ? 0 : m_lista.tamanho();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The row is checked against the list's present size before the list is accessed.
        if (!index.isValid() || index.row() >= m_lista.tamanho())
            return {};
        const BuscaIndice::Linha &linha = m_lista.linhas().at(index.row());
        if (role == Qt::DisplayRole) {
            if (index.column() == ColPosicao)
                return linha.posicao;
            if (index.column() == ColDescricao)
                return linha.descricao;
        }
        // Only a line with an address gets the globe, and the tooltip shows that address; the
        // grid's click handler opens the same one.
        if (role == Qt::DecorationRole && index.column() == ColConsulta && !linha.url.isEmpty())
            return m_link;
        if (role == Qt::ToolTipRole && index.column() == ColConsulta && !linha.url.isEmpty())
            return linha.url;
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char *const titulos[] = {"POSIÇÃO", "DESCRIÇÃO", "CONSULTA"};
        return section >= 0 && section < 3 ? QString::fromUtf8(titulos[section]) : QVariant();
    }

private:
    const BuscaIndice::Lista &m_lista;
    QPixmap m_link;
};

TFrmBuscaIdx::TFrmBuscaIdx(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmBuscaIdx>()), m_dm(dm)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    ui->pnbusca->setPixmap(figuraBusca());

    m_modelo = new ModeloIndice(m_lista, this);
    TDBGridPlus *grade = ui->DBGrid1;
    // The model has to be set before the column widths, because the header ignores sizes for
    // columns it does not have yet.
    grade->setModel(m_modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    grade->setDefaultRowHeight(20);
    grade->setMemoColumns({ColDescricao});
    grade->setColumnWidth(ColPosicao, 85);
    grade->setColumnWidth(ColDescricao, 500);
    // Wider than designed where this screen's fonts need more for the caption.
    grade->setColumnWidth(ColConsulta,
                          qMax(70, grade->horizontalHeader()->sectionSizeHint(ColConsulta)));
    // The reference column has a picture and no text, so the picture is centred there.
    grade->setOnDrawColumnCell([](QStyleOptionViewItem &opt, const QModelIndex &index, bool) {
        if (index.column() == ColConsulta) {
            opt.decorationAlignment = Qt::AlignCenter;
            opt.decorationPosition = QStyleOptionViewItem::Top;
            opt.decorationSize = QSize(20, 20);
        }
    });
    // Without tracking, move events come only while a button is held, and the event filter could
    // not change the cursor on hovering.
    grade->viewport()->setMouseTracking(true);
    grade->viewport()->installEventFilter(this);
    connect(grade, &QAbstractItemView::doubleClicked, this, &TFrmBuscaIdx::DBGrid1DblClick);
    // A single click opens the address, but only in the reference column and only where the line
    // has one.
    connect(grade, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() != ColConsulta || index.row() >= m_lista.tamanho())
            return;
        const QString url = m_lista.linhas().at(index.row()).url;
        if (!url.isEmpty())
            Executar(url);
    });
    mostraGrade(false);

    PreparaCaixaCodigo(*ui->posicao, *this);
    ui->Edit2->installEventFilter(this);
    CaixaMaiuscula(*ui->Edit2);
    connect(ui->Edit2, &QLineEdit::textChanged, this, &TFrmBuscaIdx::Edit2Change);
    connect(ui->inteira, &QComboBox::currentIndexChanged, this, &TFrmBuscaIdx::inteiraChange);
    connect(ui->CheckBox2, &QAbstractButton::clicked, this, &TFrmBuscaIdx::CheckBox2Click);

    // Button and action share one slot. Adding the action to the window is what lets its shortcut
    // work here; a null action means the command has only a button.
    const auto liga = [this](QAbstractButton *botao, QAction *acao, auto slot) {
        connect(botao, &QAbstractButton::clicked, this, slot);
        if (acao) {
            addAction(acao);
            connect(acao, &QAction::triggered, this, slot);
        }
    };
    liga(ui->btnLocalizar, ui->Localizar1, [this] { protegido([this] { Localizar(); }); });
    liga(ui->btnLimpar, ui->Limpar1, [this] { Limpar(); });
    liga(ui->btnImprimir, nullptr, [this] { btnImprimirClick(); });
    liga(ui->btnEmail, nullptr, [this] { btnEmailClick(); });
    liga(ui->btnAjuda, ui->Ajuda1, [this] { btnAjudaClick(); });
    // close() ends in done(), so the boxes are saved on this path too.
    liga(ui->btnFechar, ui->Fechar1, [this] {
        QApplication::restoreOverrideCursor();
        close();
    });
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TFrmBuscaIdx::~TFrmBuscaIdx() = default;

bool TFrmBuscaIdx::protegido(const std::function<void()> &acao)
{
    // The result matters to DBGrid1DblClick, which stops when the action did not run through.
    return Moedas::MostraErros(this, kTitulo, acao);
}

void TFrmBuscaIdx::mostraGrade(bool grade)
{
    // The cast gives both branches one common pointer type.
    ui->pnGrade->setCurrentWidget(grade ? static_cast<QWidget *>(ui->DBGrid1) : ui->pnbusca);
}

void TFrmBuscaIdx::avisaNaoEncontrada()
{
    Dialogs::warning(this, kTitulo,
                     QString::fromUtf8("Descrição não encontrada. \r\n"
                                       "Por favor tente as seguintes opções: \r\n"
                                       "1 - Caso a palavra esteja no singular pesquise com a "
                                       "palavra no plural\r\n"
                                       "2 - Caso a palavra esteja no plural pesquise com a "
                                       "palavra no singular\r\n"
                                       "3 - Selecione a opção \"Todas as ocorrências\""));
}

void TFrmBuscaIdx::Pesquisa(const QString &texto)
{
    // A changed text fires Edit2Change, which puts the mode back to whole words before the search
    // starts. The same text set again fires nothing and keeps the mode.
    ui->Edit2->setText(texto.toUpper());
    protegido([this] { Localizar(); });
}

void TFrmBuscaIdx::Localizar()
{
    // A call that arrives while a search is still running is dropped.
    if (m_buscando)
        return;
    // The description column takes the window's width less 200, but at least 200: a window of 1200
    // gives 1000, one of 350 gives 200.
    ui->DBGrid1->setColumnWidth(ColDescricao, qMax(200, width() - 200));
    if (!preenchida(ui->Edit2) && !preenchida(ui->posicao)) {
        avisaNaoEncontrada();
        m_resultado = false;
        ui->lbOcorrencia->clear();
        Limpar();
        return;
    }
    mostraGrade(true);
    RealizarBusca();
    if (!m_lista.vazia()) {
        ui->DBGrid1->setCurrentIndex(m_modelo->index(0, ColPosicao));
        ui->DBGrid1->selectRow(0);
        return;
    }
    // For a description, changing the index calls inteiraChange at once, which calls Localizar
    // again. RealizarBusca has already released m_buscando by then, and with the index at 1 a
    // second miss goes on to the warning, so the retry happens once.
    if (ui->inteira->currentIndex() == 0) {
        // Every occurrence of the words is tried next, through the option's own handler.
        ui->inteira->setCurrentIndex(1);
        return;
    }
    avisaNaoEncontrada();
    m_resultado = false;
    // Clearing a filled box fires Edit2Change, which returns to whole words and calls Limpar.
    ui->Edit2->clear();
}

void TFrmBuscaIdx::RealizarBusca()
{
    m_buscando = true;
    // Released on every exit, exceptions included; otherwise Localizar would turn away all later
    // searches.
    const auto fim = qScopeGuard([this] { m_buscando = false; });
    // Held in an optional so that the wait window can be closed before a message box opens.
    std::optional<Aguarde> espera(std::in_place, this, QStringLiteral("Carregando Resultado..."));
    mostraGrade(false);

    QString texto;
    // The description wins when both boxes are filled. It is passed through RemoveAcentos and
    // trimmed, while the code is used as it stands in its box.
    const bool porDescricao = preenchida(ui->Edit2);
    if (porDescricao) {
        texto = ui->Edit2->text();
        RemoveAcentos(texto);
        texto = texto.trimmed();
    } else {
        texto = ui->posicao->text();
    }
    // Localizar turns blank boxes away earlier; this check serves direct calls.
    if (texto.isEmpty()) {
        espera.reset();
        Dialogs::critical(this, kTitulo,
                          QString::fromUtf8("Nenhum parâmetro foi informado para pesquisa."));
        return;
    }

    mostraGrade(true);
    Connection &db = m_dm.dbt_tec();
    const bool limite = ui->CheckBox1->isChecked();
    const bool porPosicao = ui->ComboBox1->currentIndex() == 0;
    // Clearing, filling and sorting share one reset, so the grid never shows a half-built list.
    m_modelo->reinicia([&] {
        m_lista.limpa();
        m_resultado = true;
        if (!porDescricao) {
            // The last argument marks the kind of match: 0 for a code or the start of a
            // description, 1 for a whole word, 2 for any occurrence.
            m_lista.adiciona(db, BuscaIndice::SelecionaPosicao(texto, limite), 0);
        } else if (ui->inteira->currentIndex() == 0) {
            espera->SetTexto(QStringLiteral("Realizando pesquisa    (1/3)..."));
            const auto inicio = BuscaIndice::SelecionaInicio(texto, limite);
            espera->SetTexto(QStringLiteral("Adicionando Resultados (1/3)..."));
            m_lista.adiciona(db, inicio, 0);
            // Whole words come with the start matches alone unless the box is ticked; then the two
            // wider selections are added to the same list.
            if (ui->CheckBox2->isChecked()) {
                espera->SetTexto(QStringLiteral("Realizando pesquisa    (2/3)..."));
                const auto palavra = BuscaIndice::SelecionaPalavraInteira(texto, limite);
                espera->SetTexto(QStringLiteral("Adicionando Resultados (2/3)..."));
                m_lista.adiciona(db, palavra, 1);
                espera->SetTexto(QStringLiteral("Realizando pesquisa (3/3)..."));
                const auto todas = BuscaIndice::SelecionaTodas(texto, limite);
                espera->SetTexto(QStringLiteral("Adicionando Resultados ..."));
                m_lista.adiciona(db, todas, 2);
            }
        } else {
            espera->SetTexto(QStringLiteral("Executando query ..."));
            const auto todas = BuscaIndice::SelecionaTodas(texto, limite);
            espera->SetTexto(QStringLiteral("Adicionando Resultados ..."));
            m_lista.adiciona(db, todas, 2);
        }
        // Sorting comes after the last selection, so lines from different selections are ordered
        // together.
        m_lista.ordena(porPosicao);
    });
    ui->lbOcorrencia->setText(BuscaIndice::TextoOcorrencias(m_lista.tamanho()));
    if (!m_lista.vazia())
        ui->DBGrid1->setCurrentIndex(m_modelo->index(0, ColPosicao));
}

void TFrmBuscaIdx::Limpar()
{
    {
        // Emptying the description starts again from whole words, without a search.
        const QSignalBlocker semTroca(ui->Edit2);
        // Changing the index calls inteiraChange at once; the flag makes it return before it
        // searches or calls Limpar again.
        m_semBusca = true;
        ui->inteira->setCurrentIndex(0);
        m_semBusca = false;
    }
    // With signals on, the clear() below would fire Edit2Change, which calls Limpar for an empty
    // text.
    const QSignalBlocker semTroca(ui->Edit2);
    ui->posicao->clear();
    ui->Edit2->clear();
    ui->lbOcorrencia->clear();
    // The list keeps its rows; the cleared flag is what turns a double click off.
    m_resultado = false;
    mostraGrade(false);
}

void TFrmBuscaIdx::inteiraChange()
{
    if (m_semBusca)
        return;
    // Limpar empties both boxes, so after it the next test fails and nothing is searched: the mode
    // applies to descriptions only.
    if (preenchida(ui->posicao))
        Limpar();
    if (preenchida(ui->Edit2))
        protegido([this] { Localizar(); });
}

void TFrmBuscaIdx::Edit2Change()
{
    // A new text starts again from whole words; the change itself searches nothing.
    m_semBusca = true;
    // The flag around this call keeps inteiraChange from searching at every typed letter.
    ui->inteira->setCurrentIndex(0);
    m_semBusca = false;
    if (ui->Edit2->text().isEmpty())
        Limpar();
}

void TFrmBuscaIdx::posicaoKeyPress(QChar tecla)
{
    // The box does not edit itself: TeclaCodigoNCM works out the whole new text from the present
    // one and the key.
    ui->posicao->setText(TeclaCodigoNCM(ui->posicao->text(), tecla));
}

void TFrmBuscaIdx::CheckBox2Click()
{
    // Connected to clicked, so setting the box from code brings up no warning.
    if (ui->CheckBox2->isChecked())
        Dialogs::warning(this, kTitulo,
                         QString::fromUtf8("Com esta opção todas as ocorrências serão incluídas "
                                           "no resultado, porém a pesquisa ficará mais lenta!"));
}

void TFrmBuscaIdx::DBGrid1DblClick()
{
    const QModelIndex atual = ui->DBGrid1->currentIndex();
    // Needs a standing result and a row that is still in the list.
    if (!m_resultado || !atual.isValid() || atual.row() >= m_lista.tamanho())
        return;
    const QString posicao = m_lista.linhas().at(atual.row()).posicao;
    bool achou = false;
    const bool ok = protegido([&] {
        achou = m_dm.LocalizaPosicao(posicao, true);
        if (achou)
            return;
        // Not in the scope on screen: the scope that holds it, then once more.
        const int exibe = ConfigSettings::Exibe();
        // For "84713012", scope 0 reloads "84%", scope 1 "8471%" and scope 2 everything; with
        // another scope value the current parameter is used again.
        QString param = m_dm.QTEC().param(QStringLiteral("param_posic")).toString();
        if (exibe == 0)
            param = posicao.left(2) + QLatin1Char('%');
        else if (exibe == 1)
            param = posicao.left(4) + QLatin1Char('%');
        else if (exibe == 2)
            param = QStringLiteral("%");
        m_dm.RecarregaEscopo(param);
        achou = m_dm.LocalizaPosicao(posicao, true);
    });
    // Runs after a failure as well, since the scope may have been reloaded by then.
    m_dm.RedrawBotoes();
    QApplication::restoreOverrideCursor();
    // A failed jump leaves the window open and skips the not-found message.
    if (!ok)
        return;
    if (!achou) {
        // The index may point at a position the tariff no longer has.
        Dialogs::warning(this, kTitulo, QString::fromUtf8("Posição não encontrada!"));
        return;
    }
    // accept() passes through done(), which saves the boxes.
    accept();
}

void TFrmBuscaIdx::btnImprimirClick()
{
    imprime(m_dm.ModoEmail);
}

void TFrmBuscaIdx::btnEmailClick()
{
    m_dm.ModoEmail = true;
    // imprime blocks until its dialog closes, so the shared flag stays set for as long as the
    // dialog is open and is cleared on every way out.
    const auto volta = qScopeGuard([this] { m_dm.ModoEmail = false; });
    imprime(true);
}

void TFrmBuscaIdx::imprime(bool email)
{
    if (m_lista.vazia()) {
        Dialogs::information(
            this, kTitulo,
            email ? QString::fromUtf8("Não é possível enviar um email com um consulta vazia.")
                  : QString::fromUtf8("Não é possível imprimir com um consulta vazia."));
        return;
    }
    // Grid rows and list lines have the same numbers, so the selected row numbers can go along
    // with the whole list.
    QSet<int> selecionadas;
    for (const QModelIndex &linha : ui->DBGrid1->selectionModel()->selectedRows())
        selecionadas.insert(linha.row());
    TfrmAbreRelIndice frmAbreRelIndice(m_dm.dbt_tec(), m_lista.linhas(), selecionadas, this);
    frmAbreRelIndice.SetEMAIL(email);
    frmAbreRelIndice.exec();
}

void TFrmBuscaIdx::btnAjudaClick()
{
    protegido([this] { ShowHelpTopic(m_dm.dbt_tec(), 89, this); });
}

void TFrmBuscaIdx::SalvaPesquisa()
{
    ConfigSettings::GravaPesquisaIndice(ui->posicao->text(), ui->inteira->currentIndex(),
                                        ui->Edit2->text());
}

void TFrmBuscaIdx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (preenchida(ui->posicao))
        ui->posicao->setFocus(Qt::OtherFocusReason);
    // With both boxes filled this later call wins the focus; selecting the text lets typing
    // replace it.
    if (preenchida(ui->Edit2)) {
        ui->Edit2->setFocus(Qt::OtherFocusReason);
        ui->Edit2->selectAll();
    }
}

void TFrmBuscaIdx::done(int result)
{
    // Accepting, rejecting and closing the dialog all reach done(), so one save here covers them.
    SalvaPesquisa();
    QDialog::done(result);
}

bool TFrmBuscaIdx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->DBGrid1->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint onde = static_cast<QMouseEvent *>(event)->position().toPoint();
        // The hand appears over the whole column, including lines without an address. Returning
        // false leaves the move to the grid.
        if (ui->DBGrid1->columnAt(onde.x()) == ColConsulta)
            ui->DBGrid1->viewport()->setCursor(Qt::PointingHandCursor);
        else
            ui->DBGrid1->viewport()->unsetCursor();
        return false;
    }
    if (watched == ui->posicao) {
        // Entering the code box drops a description, so a new search starts from one box.
        if (FocoDoUsuario(event) || event->type() == QEvent::MouseButtonPress) {
            if (preenchida(ui->Edit2))
                Limpar();
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // CaixaCodigo::Tecla sees each key first; only keys it does not take go on to the
            // rules below.
            if (CaixaCodigo::Tecla(*ui->posicao, *key))
                return true;
            switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Escape:
                return false;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // The key is consumed here, so it does not also press the dialog's default button.
                protegido([this] { Localizar(); });
                return true;
            case Qt::Key_Backspace:
                posicaoKeyPress(QChar(8));
                return true;
            default:
                break;
            }
            // Ctrl and Alt combinations pass on, so shortcuts keep working.
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                return false;
            // Only a key with exactly one character reaches posicaoKeyPress; the others are
            // swallowed, so the box inserts nothing on its own.
            const QString t = key->text();
            if (t.size() == 1)
                posicaoKeyPress(t.at(0));
            return true;
        }
        // Dropped or composed text would enter the box without passing through TeclaCodigoNCM.
        if (event->type() == QEvent::Drop || event->type() == QEvent::InputMethod)
            return true;
        return false;
    }
    if (watched == ui->Edit2) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Unlike the code box, a click here also empties the box's own text, so each click
            // starts a fresh search.
            if (preenchida(ui->Edit2) || preenchida(ui->posicao))
                Limpar();
            return false;
        }
        if (FocoDoUsuario(event)) {
            if (preenchida(ui->posicao))
                Limpar();
            // While a result stands, coming back to this box returns the grid to its first line.
            if (m_resultado && !m_lista.vazia())
                ui->DBGrid1->setCurrentIndex(m_modelo->index(0, ColPosicao));
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                protegido([this] { Localizar(); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
