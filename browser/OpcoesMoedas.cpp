/*
 * Lets the user choose between all currencies, selected ones or a list edited in place. The list
 * box is the working copy: it is loaded through TDMMoedas at construction and written back whole
 * after each addition or removal. The radio buttons carry the Moedas::Opcao values, and each
 * change of choice recomputes which controls are enabled.
 */
#include "browser/OpcoesMoedas.h"
#include "ui_OpcoesMoedas.h"

#include <QButtonGroup>
#include <QRegularExpressionValidator>

TOpcoesMoedas::TOpcoesMoedas(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::OpcoesMoedas>())
{
    ui->setupUi(this);
    auto *grupo = new QButtonGroup(this); // owned by the panel
    grupo->addButton(ui->rbTodas, int(Moedas::Opcao::Todas));
    grupo->addButton(ui->rbSelecionadas, int(Moedas::Opcao::Selecionadas));
    grupo->addButton(ui->rbLista, int(Moedas::Opcao::DaLista));
    // The signal comes for the button that is released as well as for the one pressed; acting on
    // the checked one alone runs the update once per change.
    connect(grupo, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            RadioGroup1Click();
    });
    ui->ListBox1->addItems(TDMMoedas::CarregarLista());
    connect(ui->Edit1, &QLineEdit::textChanged, this, &TOpcoesMoedas::Edit1Change);
    // Enter obeys the same length rule as the button.
    connect(ui->Edit1, &QLineEdit::returnPressed, this, [this] {
        if (ui->Adiciona->isEnabled())
            AdicionaClick();
    });
    connect(ui->Adiciona, &QAbstractButton::clicked, this, &TOpcoesMoedas::AdicionaClick);
    connect(ui->Deleta, &QAbstractButton::clicked, this, &TOpcoesMoedas::DeletaClick);
    connect(ui->ListBox1, &QListWidget::itemClicked, this, &TOpcoesMoedas::ListBox1Click);
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this,
            [this](int linha) { ui->Deleta->setEnabled(linha >= 0); });
    // Sets the enabled states for the initial choice.
    RadioGroup1Click();
}

TOpcoesMoedas::~TOpcoesMoedas() = default;

void TOpcoesMoedas::SetRelatorio()
{
    m_ignoraBranco = true;
    ui->RadioGroup1->setTitle(QString::fromUtf8(" Opções "));
    ui->Adiciona->setText(QStringLiteral("&Adiciona"));
    ui->Deleta->setText(QStringLiteral("&Exclui"));
    // The pattern lets shorter input stand while typing; together with the length rule in
    // Edit1Change, only three digits can be added.
    ui->Edit1->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,3}")), ui->Edit1)); // owned by the box
}

Moedas::Opcao TOpcoesMoedas::Opcao() const
{
    if (ui->rbSelecionadas->isChecked())
        return Moedas::Opcao::Selecionadas;
    if (ui->rbLista->isChecked())
        return Moedas::Opcao::DaLista;
    // Also the answer when no button is checked.
    return Moedas::Opcao::Todas;
}

// Checking a button emits idToggled, so the panel follows without a further call.
void TOpcoesMoedas::SetOpcao(Moedas::Opcao opcao)
{
    switch (opcao) {
    case Moedas::Opcao::Todas:
        ui->rbTodas->setChecked(true);
        break;
    case Moedas::Opcao::Selecionadas:
        ui->rbSelecionadas->setChecked(true);
        break;
    case Moedas::Opcao::DaLista:
        ui->rbLista->setChecked(true);
        break;
    }
}

QStringList TOpcoesMoedas::Lista() const
{
    QStringList lista;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        lista << ui->ListBox1->item(i)->text();
    return lista;
}

void TOpcoesMoedas::RadioGroup1Click()
{
    ui->Panel1->setEnabled(Opcao() == Moedas::Opcao::DaLista);
    Edit1Change();
    ui->Deleta->setEnabled(ui->ListBox1->currentRow() >= 0);
}

// Exactly three characters enable the button: "22" does not, "220" does.
void TOpcoesMoedas::Edit1Change()
{
    ui->Adiciona->setEnabled(ui->Edit1->text().size() == 3);
}

void TOpcoesMoedas::AdicionaClick()
{
    const QString codigo = ui->Edit1->text();
    // Three blanks pass the length rule, so they are stopped here when the flag is set.
    if (m_ignoraBranco && codigo.trimmed().isEmpty())
        return;
    const QStringList lista = Lista();
    // A code already listed is not added again, but the box is still cleared for the next one.
    if (!Moedas::NaLista(lista, codigo))
        ui->ListBox1->addItem(codigo);
    ui->Edit1->clear();
    salva();
    ui->Edit1->setFocus();
}

void TOpcoesMoedas::DeletaClick()
{
    const int linha = ui->ListBox1->currentRow();
    // takeItem hands the item over to the caller, so it has to be deleted here.
    if (linha >= 0)
        delete ui->ListBox1->takeItem(linha);
    salva();
    ui->ListBox1->setFocus();
}

void TOpcoesMoedas::ListBox1Click()
{
    ui->Deleta->setEnabled(ui->ListBox1->count() > 0);
}

void TOpcoesMoedas::salva()
{
    const QStringList lista = Lista();
    TDMMoedas::SalvarLista(&lista);
}
