#include "UnidadMenuPrincipal.h"

#include <QAction>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QListView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <stdexcept>
#include <vector>

#include "ArchivoIni.h"
#include "Colores.h"
#include "DialogoGuardar.h"
#include "FormatoFechaHora.h"
#include "FuenteVentana.h"
#include "ModeloProgramas.h"
#include "Recursos.h"
#include "Reloj.h"
#include "VentanaX11.h"

namespace {

const QString kDireccionWeb = QStringLiteral("https://www.norbatec.es");

// The clock's and the web link's colours on a light background; a dark one gets lighter shades.
const QColor kColorHora(0x80, 0x00, 0x00);
const QColor kColorWeb(0x00, 0x00, 0xFF);

// The window's font size in the layout: 11 pixels, the 8 points of a 96-dpi screen; the
// clock's is 9 pixels.
constexpr int kPixelesFuente = 11;
constexpr int kPixelesHora = 9;
// How far the window grows beyond the desktop's factor, at most, to fit its captions at the
// desktop's font size (see elegirFuente), and in which steps.
constexpr double kCrecimientoMaximo = 2.0;
constexpr double kPasoCrecimiento = 1.0 / 16;

// The push buttons in their tab order, which is also the order of the whole window's tab chain
// with the combo box before them and the memo between "P&recio" and "&Ocultar informe".
struct Boton {
    QPushButton* TformMenuPrincipal::*campo;
    const char* nombre;
    int x, y, ancho, alto;
    const char* texto;
    const char* pista;
};

void colorear(QWidget* w, const QColor& color) {
    QPalette paleta = w->palette();
    paleta.setColor(QPalette::WindowText, color);
    w->setPalette(paleta);
}

QLabel* nuevaEtiqueta(QWidget* padre, const char* nombre, const QString& texto) {
    auto* etiqueta = new QLabel(texto, padre);
    etiqueta->setObjectName(QString::fromLatin1(nombre));
    etiqueta->setTextFormat(Qt::PlainText);
    return etiqueta;
}

// Whether the style draws the combo box's frame at its size and font: a style that finds too
// little room for it fills the whole box with the base colour instead, and leaves out the
// arrow too. Told by the box's left edge as the style draws the box alone (without its edit
// field), half way down.
bool cajaConMarco(QComboBox* caja) {
    QStyleOptionComboBox opcion;
    opcion.initFrom(caja);
    opcion.editable = true;
    opcion.frame = true;
    opcion.subControls = QStyle::SC_All;
    QImage imagen(caja->size(), QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    {
        QPainter pintor(&imagen);
        caja->style()->drawComplexControl(QStyle::CC_ComboBox, &opcion, &pintor, caja);
    }
    const QColor base = caja->palette().color(QPalette::Base);
    const int y = imagen.height() / 2;
    for (int x = 0; x < std::min(2, imagen.width()); ++x) {
        const QColor pixel = imagen.pixelColor(x, y);
        if (pixel.alpha() > 0 && pixel != base) return true;
    }
    return false;
}

// The width that a label sized to its text takes.
int anchoDeTexto(const QLabel* etiqueta) {
    return etiqueta->fontMetrics().horizontalAdvance(etiqueta->text()) + 1;
}

}  // namespace

// The window's layout table; a friend of the window, whose components are private.
struct DisposicionVentana {
    // The components other than the buttons, whose size does not follow their text. (The
    // clock's and the two lower labels' widths do: elegirFuente and THoraTimer set them.)
    static constexpr int kYHora = 27, kXPor = 0, kYPor = 52, kAnchoPor = 59, kXWeb = 140, kYWeb = 51,
                         kAnchoWeb = 118, kAltoEtiqueta = 13;

    static constexpr Boton kBotones[] = {
        {&TformMenuPrincipal::BNuevo, "BNuevo", 138, 1, 44, 23, "&Añadir", "Añade el programa a la lista"},
        {&TformMenuPrincipal::BIniciar, "BIniciar", 181, 1, 40, 23, "&Iniciar", "Inicia el contador de tiempo"},
        {&TformMenuPrincipal::BParar, "BParar", 181, 23, 40, 23, "&Parar", "Para el contador del programa seleccionado"},
        {&TformMenuPrincipal::BInforme, "BInforme", 220, 1, 42, 23, "I&nforme", "Muestra los datos del programa seleccionado"},
        {&TformMenuPrincipal::BEliminar, "BEliminar", 138, 23, 44, 23, "&Eliminar", "Elimina el programa actual"},
        {&TformMenuPrincipal::BCerrar, "BCerrar", 220, 23, 42, 23, "&Salir", "Cierra la ventana; los contadores siguen en marcha"},
        {&TformMenuPrincipal::BPrecio, "BPrecio", 95, 23, 44, 23, "P&recio", "Modifica/Añade el precio del programa actual"},
        {&TformMenuPrincipal::BOcultar, "BOcultar", 178, 150, 84, 23, "&Ocultar informe", "Oculta el informe"},
        {&TformMenuPrincipal::BGuardar, "BGuardar", 0, 150, 84, 23, "&Guardar", "Guarda el informe en un fichero"},
    };
};

namespace {
constexpr const auto& kBotones = DisposicionVentana::kBotones;
using D = DisposicionVentana;
}  // namespace

double TformMenuPrincipal::escalaDelEscritorio() {
    const QFont escritorio = QApplication::font();
    const double razon = escritorio.pointSizeF() > 0 ? escritorio.pointSizeF() / kPuntosDisenados
                                                     : escritorio.pixelSize() / double(kPixelesFuente);
    return std::max(1.0, razon);
}

int TformMenuPrincipal::escalado(int medida) const { return static_cast<int>(std::lround(medida * escala_)); }

QRect TformMenuPrincipal::escalado(int x, int y, int ancho, int alto) const {
    const QPoint arriba(escalado(x), escalado(y));
    return QRect(arriba, QPoint(escalado(x + ancho) - 1, escalado(y + alto) - 1));
}

namespace {

// The web link as a screen reader should know it: a link, which its action opens.
class AccesibleEnlace : public QAccessibleWidget {
public:
    explicit AccesibleEnlace(QWidget* w) : QAccessibleWidget(w, QAccessible::Link) {}
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& accion) override {
        if (accion == pressAction())
            if (auto* v = qobject_cast<TformMenuPrincipal*>(widget()->window())) v->LWEBClick2();
    }
};

QAccessibleInterface* fabricaAccesible(const QString&, QObject* objeto) {
    auto* etiqueta = qobject_cast<QLabel*>(objeto);
    if (etiqueta && etiqueta->objectName() == QLatin1String("LWEB") &&
        qobject_cast<TformMenuPrincipal*>(etiqueta->parentWidget()))
        return new AccesibleEnlace(etiqueta);
    return nullptr;
}

}  // namespace

TformMenuPrincipal::TformMenuPrincipal(QWidget* parent) : QWidget(parent) {
    // Before any control exists, so that the link's interface is the link's from the start.
    static const bool fabrica = [] {
        QAccessible::installFactory(fabricaAccesible);
        return true;
    }();
    static_cast<void>(fabrica);
    cargarRecursos();
    setObjectName(QStringLiteral("formMenuPrincipal"));
    setWindowTitle(QStringLiteral("Velora 1.0.2"));
    // The taskbar names the window by the application alone; the caption keeps the version.
    setWindowIconText(Dialogos::kTituloAplicacion);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    escala_ = escalaDelEscritorio();
    crearComponentes();
    crearMenuBandeja();
    crearMenuInactividad();
    disponer();
    elegirFuente();
    colorearEtiquetas();
    nombrarParaAccesibilidad();
    conectarManejadores();
    crearVigilancia();
    move(232, 239);
    fijarAlturaCliente(kAlturaDisenada);
    txtProgramas->setFocus();
    guarded(&TformMenuPrincipal::FormCreate);
}

void TformMenuPrincipal::crearComponentes() {
    LHora = nuevaEtiqueta(this, "LHora", QString());

    // Both labels are sized to their text once the font is chosen (elegirFuente).
    Label1 = nuevaEtiqueta(this, "Label1", QStringLiteral("Por Norbatec"));
    LWEB = nuevaEtiqueta(this, "LWEB", kDireccionWeb);
    LWEB->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LWEB->setCursor(Qt::PointingHandCursor);
    // A link that the keyboard reaches too: Tab stops on it, Enter or Space opens it.
    LWEB->setFocusPolicy(Qt::TabFocus);
    LWEB->installEventFilter(this);
    LNotaInforme = nuevaEtiqueta(this, "LNotaInforme", "");
    LNotaInforme->hide();
    LEspera = nuevaEtiqueta(this, "LEspera", kTextoEspera);
    LEspera->setAutoFillBackground(true);
    LEspera->hide();

    txtProgramas = new QComboBox(this);
    txtProgramas->setObjectName(QStringLiteral("txtProgramas"));
    txtProgramas->setEditable(true);
    txtProgramas->setInsertPolicy(QComboBox::NoInsert);
    txtProgramas->setMaxVisibleItems(8);
    // A plain list of texts: thousands of names go in at once, with no item objects to build.
    listaProgramas_ = new ModeloProgramas(txtProgramas);
    txtProgramas->setModel(listaProgramas_);
    txtProgramas->setItemDelegate(new DelegadoProgramas(txtProgramas));
    // The combo box would replace the typed text, when it leaves the box, with an entry that
    // matches it without regard to case ("BETA" with "Beta"); the name stays as typed. Its
    // inline completion is unaffected.
    QObject::disconnect(txtProgramas->lineEdit(), &QLineEdit::editingFinished, txtProgramas, nullptr);
    // The size is fixed; measuring every entry for a size hint would only cost time, and the
    // drop-down list lays out its entries as one height, not each measured.
    txtProgramas->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* vista = qobject_cast<QListView*>(txtProgramas->view())) vista->setUniformItemSizes(true);

    for (const Boton& b : kBotones) {
        auto* boton = new QPushButton(QString::fromUtf8(b.texto), this);
        boton->setObjectName(QString::fromLatin1(b.nombre));
        boton->setToolTip(QString::fromUtf8(b.pista));
        boton->setAutoDefault(false);
        boton->setDefault(false);
        boton->installEventFilter(this);
        this->*b.campo = boton;
    }

    txtInforme = new QPlainTextEdit(this);
    txtInforme->setObjectName(QStringLiteral("txtInforme"));
    txtInforme->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtInforme->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long name wraps onto more lines than the area shows: the rest is scrolled to.
    txtInforme->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtInforme->setTabChangesFocus(true);
    // The Menu key in a text field opens the window's popup menu, not the field's own.
    for (QWidget* campo : {static_cast<QWidget*>(txtProgramas), static_cast<QWidget*>(txtProgramas->lineEdit()),
                           static_cast<QWidget*>(txtInforme), txtInforme->viewport()})
        campo->installEventFilter(this);

    QWidget* orden[] = {txtProgramas, BNuevo,     BIniciar, BParar,   BInforme, BEliminar,
                        BCerrar,      BPrecio,    LWEB,     txtInforme, BOcultar, BGuardar};
    for (size_t i = 0; i + 1 < std::size(orden); ++i) setTabOrder(orden[i], orden[i + 1]);

    // While the report area is cut off its controls are hidden (fijarAlturaCliente), so that Tab
    // and screen readers pass them by; their access keys still press them, through these.
    for (QPushButton* boton : {BOcultar, BGuardar}) {
        auto* atajo = new QShortcut(QKeySequence::mnemonic(boton->text()), this);
        atajo->setContext(Qt::WindowShortcut);
        atajo->setEnabled(false);
        connect(atajo, &QShortcut::activated, boton, &QPushButton::click);
        atajosInforme_.push_back(atajo);
    }

    THora = new QTimer(this);
    THora->setObjectName(QStringLiteral("THora"));
    THora->setInterval(1000);

    TPista = new QTimer(this);
    TPista->setObjectName(QStringLiteral("TPista"));
    TPista->setInterval(60 * 1000);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuPonerEncima = PopupMenu1->addAction(QStringLiteral("Poner por encima"));
    mnuPonerEncima->setObjectName(QStringLiteral("mnuPonerEncima"));
    mnuPonerEncima->setCheckable(true);
    mnuOcultar = PopupMenu1->addAction(QStringLiteral("Ocultar en B.T."));
    mnuOcultar->setObjectName(QStringLiteral("mnuOcultar"));
    mnuMostrar = PopupMenu1->addAction(QStringLiteral("Mostrar"));
    mnuMostrar->setObjectName(QStringLiteral("mnuMostrar"));
    mnuMostrar->setVisible(false);
    separadorHistorial_ = PopupMenu1->addSeparator();
    mnuPararA = PopupMenu1->addAction(QStringLiteral("Parar a las…"));
    mnuPararA->setObjectName(QStringLiteral("mnuPararA"));
    mnuPararA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuHistorial = PopupMenu1->addAction(QStringLiteral("Historial…"));
    mnuHistorial->setObjectName(QStringLiteral("mnuHistorial"));
    mnuHistorial->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    for (QAction* accion : {mnuPararA, mnuHistorial}) {
        accion->setShortcutContext(Qt::WindowShortcut);
        // Shown beside the item: the desktop's theme may hide shortcuts in popup menus.
        accion->setShortcutVisibleInContextMenu(true);
        addAction(accion);  // the shortcut works with the menu closed
    }
    // The keyboard's way to the popup menu, from whichever control has the focus: the Menu key
    // (see eventFilter) and Shift+F10.
    auto* menuPorTeclado = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    menuPorTeclado->setContext(Qt::WindowShortcut);
    connect(menuPorTeclado, &QShortcut::activated, this, [this] { abrirMenuDesde(focusWidget()); });

    dlgGuardar = new DialogoGuardar(this);
    dlgGuardar->setObjectName(QStringLiteral("dlgGuardar"));
    dlgGuardar->titulo = QStringLiteral("Guardar informe...");
    dlgGuardar->nombreArchivo = QStringLiteral("informe");
    dlgGuardar->extensionPorDefecto = QStringLiteral("txt");
    dlgGuardar->filtro = QStringLiteral("Ficheros de texto|*.txt|Todos los ficheros|*.*");
    dlgGuardar->indiceFiltro = 1;
    dlgGuardar->preguntarSiExiste = true;
}

void TformMenuPrincipal::disponer() {
    txtProgramas->setGeometry(escalado(0, 1, 136, 21));
    txtInforme->setGeometry(escalado(0, 72, 262, 76));
    for (const Boton& b : kBotones) (this->*b.campo)->setGeometry(escalado(b.x, b.y, b.ancho, b.alto));
    LHora->setGeometry(escalado(1, D::kYHora, 3, D::kAltoEtiqueta));
    Label1->setGeometry(escalado(D::kXPor, D::kYPor, D::kAnchoPor, D::kAltoEtiqueta));
    LWEB->setGeometry(escalado(D::kXWeb, D::kYWeb, D::kAnchoWeb, D::kAltoEtiqueta));
    LEspera->setGeometry(escalado(0, D::kYWeb, kAncho, D::kAltoEtiqueta + 1));
    LNotaInforme->setGeometry(escalado(0, kYNotaInforme, kAncho, D::kAltoEtiqueta));
    fijarAlturaCliente(alturaCliente_);
}

void TformMenuPrincipal::elegirFuente() {
    std::vector<const QPushButton*> botones;
    for (const Boton& b : kBotones) botones.push_back(this->*b.campo);
    // The layout's 11 pixels times the desktop's factor, which is at least the desktop's own
    // size; a smaller size is tried only down to the desktop's. Where no family fits every
    // caption even there, or the name's box is too low in that font for the style to draw its
    // frame and arrow (Adwaita's needs more room than Fusion's), the window grows a step at a
    // time rather than the text shrink below what the desktop asks for.
    const int pixeles = escalado(kPixelesFuente);
    const int minimo = std::min(pixeles, QFontInfo(QApplication::font()).pixelSize());
    const double inicial = escala_;
    std::optional<QFont> elegida;
    std::optional<std::pair<double, QFont>> primeraQueCabe;
    for (;;) {
        elegida = fuenteQueCabe(botones, pixeles, minimo);
        if (elegida) {
            if (!primeraQueCabe) primeraQueCabe.emplace(escala_, *elegida);
            setFont(*elegida);
            if (cajaConMarco(txtProgramas)) break;
        }
        if (escala_ + kPasoCrecimiento > inicial * kCrecimientoMaximo) {
            // A style that draws no frame at any of these sizes: the captions' fit decides.
            escala_ = primeraQueCabe ? primeraQueCabe->first : inicial;
            elegida = primeraQueCabe ? primeraQueCabe->second : fuentePreferida(pixeles);
            disponer();
            break;
        }
        escala_ += kPasoCrecimiento;
        disponer();
    }
    setFont(*elegida);
    // The clock keeps its own size when the captions' font has to shrink to fit the buttons:
    // its label grows with its text. Below 9 pixels some of the fonts the window may get draw
    // the colon's dots across two pixels each (Liberation Sans at 8 pixels reaches 3.3:1 on a
    // dark window even in white), and no colour then keeps the clock legible.
    QFont pequena = *elegida;
    pequena.setPixelSize(escalado(kPixelesHora));
    LHora->setFont(pequena);

    const QRect por = escalado(D::kXPor, D::kYPor, D::kAnchoPor, D::kAltoEtiqueta);
    Label1->setGeometry(por.x(), por.y(), std::max(por.width(), anchoDeTexto(Label1)), por.height());
    // Right-aligned and ending where the layout ends it whatever the font: a wider text grows
    // to the left.
    const QRect web = escalado(D::kXWeb, D::kYWeb, D::kAnchoWeb, D::kAltoEtiqueta);
    const int anchoWeb = std::max(web.width(), anchoDeTexto(LWEB));
    LWEB->setGeometry(web.right() + 1 - anchoWeb, web.y(), anchoWeb, web.height());
}

void TformMenuPrincipal::colorearEtiquetas() {
    // Measured on every digit the clock may show, in its own small font.
    colorear(LHora, colorDibujadoSobre(kColorHora, palette(), LHora->font(), QStringLiteral("0123456789:apm")));
    colorear(LWEB, colorDibujadoSobre(kColorWeb, palette(), LWEB->font(), LWEB->text()));
}

void TformMenuPrincipal::nombrarParaAccesibilidad() {
    setAccessibleName(Dialogos::kTituloAplicacion);
    setAccessibleDescription(QStringLiteral("Medidor de tiempo por programa"));
    txtProgramas->setAccessibleName(QStringLiteral("Programa"));
    // The program chosen from the list is described with its state, as its green mark shows it.
    const auto describir = [this] {
        QString d = QStringLiteral("Nombre del programa sobre el que actúan los botones; escríbalo o elíjalo de la "
                                   "lista, donde los programas en marcha llevan un icono verde");
        const int i = txtProgramas->currentIndex();
        if (i >= 0 && txtProgramas->itemText(i) == txtProgramas->currentText())
            if (const QString estado = txtProgramas->itemData(i, Qt::AccessibleDescriptionRole).toString(); !estado.isEmpty())
                d = txtProgramas->currentText() + QStringLiteral(": ") + estado + QStringLiteral(". ") + d;
        txtProgramas->setAccessibleDescription(d);
    };
    describir();
    connect(txtProgramas, &QComboBox::currentIndexChanged, this, describir);
    connect(txtProgramas, &QComboBox::editTextChanged, this, describir);
    connect(txtProgramas->model(), &QAbstractItemModel::dataChanged, this, describir);
    txtInforme->setAccessibleName(QStringLiteral("Informe"));
    txtInforme->setAccessibleDescription(
        QStringLiteral("Datos del programa: nombre, precio por hora, tiempo e importe"));
    // The clock's name carries the time (THoraTimer).
    LHora->setAccessibleName(QStringLiteral("Hora"));
    LHora->setAccessibleDescription(QStringLiteral("La hora actual"));
    Label1->setAccessibleName(Label1->text());
    Label1->setAccessibleDescription(QStringLiteral("El autor del programa"));
    // An interface made for the label before it had its name is not the link's: made anew.
    if (QAccessibleInterface* hecha = QAccessible::queryAccessibleInterface(LWEB); hecha && hecha->role() != QAccessible::Link)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(hecha));
    LWEB->setAccessibleName(QStringLiteral("Página web de Norbatec"));
    LWEB->setAccessibleDescription(QStringLiteral("Abre ") + kDireccionWeb + QStringLiteral(" en el navegador"));
    LNotaInforme->setAccessibleName(QStringLiteral("Nota del informe"));
    LNotaInforme->setAccessibleDescription(
        QStringLiteral("Lo que suman las sesiones a su precio, cuando no es el precio de hoy"));
    LEspera->setAccessibleName(kTextoEspera);
    LEspera->setAccessibleDescription(QStringLiteral("Avisa de que la ventana espera al archivo de configuración"));
    // Each button by its caption without the access key's "&", described by its tooltip.
    for (const Boton& b : kBotones) {
        QPushButton* boton = this->*b.campo;
        boton->setAccessibleName(QString(boton->text()).remove(u'&'));
        boton->setAccessibleDescription(boton->toolTip());
    }
}

void TformMenuPrincipal::conectarManejadores() {
    const auto conectar = [this](QPushButton* boton, void (TformMenuPrincipal::*manejador)()) {
        connect(boton, &QPushButton::clicked, this, [this, manejador] { guarded(manejador); });
    };
    conectar(BNuevo, &TformMenuPrincipal::BNuevoClick);
    conectar(BIniciar, &TformMenuPrincipal::BIniciarClick);
    conectar(BParar, &TformMenuPrincipal::BPararClick);
    conectar(BInforme, &TformMenuPrincipal::BInformeClick);
    conectar(BEliminar, &TformMenuPrincipal::BEliminarClick);
    conectar(BCerrar, &TformMenuPrincipal::BCerrarClick);
    conectar(BPrecio, &TformMenuPrincipal::BPrecioClick);
    conectar(BOcultar, &TformMenuPrincipal::BOcultarClick);
    conectar(BGuardar, &TformMenuPrincipal::BGuardarClick);

    const auto conectarMenu = [this](QAction* item, void (TformMenuPrincipal::*manejador)()) {
        connect(item, &QAction::triggered, this, [this, manejador] { guarded(manejador); });
    };
    // Qt inverts a checkable item's mark before it reports the click; mnuPonerEncimaClick
    // inverts it itself, so the mark is put back first.
    connect(mnuPonerEncima, &QAction::triggered, this, [this](bool marcado) {
        mnuPonerEncima->setChecked(!marcado);
        guarded(&TformMenuPrincipal::mnuPonerEncimaClick);
    });
    conectarMenu(mnuOcultar, &TformMenuPrincipal::mnuOcultarClick);
    conectarMenu(mnuMostrar, &TformMenuPrincipal::mnuMostrarClick);
    conectarMenu(mnuPararA, &TformMenuPrincipal::mnuPararAClick);
    conectarMenu(mnuHistorial, &TformMenuPrincipal::mnuHistorialClick);

    connect(THora, &QTimer::timeout, this, [this] { guarded(&TformMenuPrincipal::THoraTimer); });
    THora->start();
    connect(TPista, &QTimer::timeout, this, [this] { guarded(&TformMenuPrincipal::TPistaTimer); });
}

namespace {

// What a failed click left as it was. Each writing click makes all its changes in one atomic
// replace of the settings file, which a failure leaves unmade: the program is as it was.
const char* estadoTrasFallo(void (TformMenuPrincipal::*manejador)()) {
    using T = TformMenuPrincipal;
    const struct {
        void (T::*manejador)();
        const char* estado;
    } estados[] = {
        {&T::BNuevoClick, kSinCambiosAnadir},
        {&T::BPrecioClick, kSinCambiosPrecio},
        {&T::BEliminarClick, kSinCambiosEliminar},
        {&T::BIniciarClick, kSinCambiosIniciar},
        {&T::BPararClick, kSinCambiosParar},
        {&T::mnuPararBandejaClick, kSinCambiosParar},
        {&T::BGuardarClick, "El informe no se ha guardado."},
    };
    for (const auto& e : estados)
        if (e.manejador == manejador) return e.estado;
    return nullptr;
}

}  // namespace

void TformMenuPrincipal::guarded(void (TformMenuPrincipal::*manejador)()) {
    try {
        (this->*manejador)();
    } catch (const ENombrePrograma& e) {
        // Refused before anything was read: no program was acted on to say anything of.
        dialogos_.error(this, QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        const char* estado = yaDiceQueNoHaCambiado(e.what()) ? nullptr : estadoTrasFallo(manejador);
        dialogos_.error(this, QString::fromStdString(e.what()), estado ? QString::fromUtf8(estado) : QString());
    }
}

void TformMenuPrincipal::fijarAlturaCliente(int alto) {
    alturaCliente_ = alto;
    setFixedSize(escalado(kAncho), escalado(alto));
    // The labels' row (with the link, which takes the focus) and the report area's controls
    // show only while the height takes them in whole.
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(LWEB)})
        w->setVisible(alto >= kFondoEtiquetas);
    const bool informeALaVista = alto >= kFondoInforme;
    if (txtInforme->isVisibleTo(this) != informeALaVista) {
        for (QWidget* w : {static_cast<QWidget*>(txtInforme), static_cast<QWidget*>(BOcultar),
                           static_cast<QWidget*>(BGuardar)})
            w->setVisible(informeALaVista);
    }
    for (QShortcut* atajo : atajosInforme_) atajo->setEnabled(!informeALaVista);
    LNotaInforme->setVisible(alto >= kAlturaInformeConNota && !LNotaInforme->text().isEmpty());
}

// A line break pasted into the combo box is refused by the operations themselves
// (ENombrePrograma), before anything is read or written.
std::string TformMenuPrincipal::nombrePrograma() const { return txtProgramas->currentText().toStdString(); }

void TformMenuPrincipal::mensaje(const char* texto) { dialogos_.mensaje(this, QString::fromUtf8(texto)); }

void TformMenuPrincipal::insertarElementosLista() {
    txtProgramas->setEditText(QString());
    txtProgramas->clear();

    NombresLista nombres;
    // The names are gathered first and go into the list sorted in one step; on a failure of
    // the scan those read so far are still listed.
    const auto listar = [this, &nombres](const std::vector<ProgramaEnMarcha>& enMarcha) {
        marcarEnMarcha(enMarcha);
        nombres.ordenar();
        listaProgramas_->ponerNombres(std::move(nombres));
        // A combo box that gains its first entries selects the first one; the list starts
        // with nothing selected and the text empty.
        txtProgramas->setCurrentIndex(-1);
        txtProgramas->setEditText(QString());
    };
    // The names and, for the icons, the running programs, from one read of the file.
    std::vector<ProgramaEnMarcha> enMarcha;
    try {
        enMarcha = leerListaYEnMarcha([&nombres](const std::string& nombre) { nombres.anadir(nombre); });
    } catch (...) {
        listar({});
        throw;
    }
    listar(enMarcha);
}

void TformMenuPrincipal::marcarEnMarcha(const std::vector<ProgramaEnMarcha>& enMarcha) {
    listaProgramas_->marcarEnMarcha(enMarcha);
    ponerPista();
}

bool TformMenuPrincipal::eliminado(const std::string& nombre) const { return programaEliminado(nombre); }

void TformMenuPrincipal::mostrar(const Respuesta& respuesta) {
    if (!respuesta.mensaje.empty()) dialogos_.mensaje(this, QString::fromStdString(respuesta.mensaje));
    if (!respuesta.nota.empty()) dialogos_.mensaje(this, QString::fromStdString(respuesta.nota));
    if (respuesta.enfocarPrograma) txtProgramas->setFocus();
    if (respuesta.refrescarLista) insertarElementosLista();
    // A first write may have made the file, or its folder.
    vigilarArchivo();
}

std::string TformMenuPrincipal::preguntarPrecio(const std::string& indicacion, const std::string& predeterminado) {
    // Asked from the operation's thread (sinBloquear); the box opens on the window's.
    std::string respuesta;
    enHiloDeVentana([&] {
        respuesta = dialogos_
                        .entrada(this, QStringLiteral("Precio hora..."), QString::fromStdString(indicacion),
                                 QString::fromStdString(predeterminado))
                        .toStdString();
    });
    return respuesta;
}

bool TformMenuPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    if (entradaRetenida(objeto, evento)) return true;
    // Alt with a button's letter presses it at once and leaves the focus where it is (Qt would
    // move the focus to the button and press it a tenth of a second later).
    if (evento->type() == QEvent::Shortcut) {
        if (auto* boton = qobject_cast<QPushButton*>(objeto); boton && boton->parent() == this) {
            boton->click();
            return true;
        }
    }
    if (evento->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(evento)->reason() == QContextMenuEvent::Keyboard) {
        if (auto* control = qobject_cast<QWidget*>(objeto); control && isAncestorOf(control)) {
            abrirMenuDesde(focusWidget());
            return true;
        }
    }
    if (objeto == LWEB && evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        const int k = tecla->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
            guarded(&TformMenuPrincipal::LWEBClick2);
            return true;
        }
    }
    if (objeto == LWEB && (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut)) {
        // A label draws no focus frame: the focused link is underlined instead.
        QFont fuente = LWEB->font();
        fuente.setUnderline(evento->type() == QEvent::FocusIn);
        LWEB->setFont(fuente);
    }
    if (objeto == LWEB && evento->type() == QEvent::MouseButtonRelease) {
        const auto* raton = static_cast<QMouseEvent*>(evento);
        if (raton->button() == Qt::LeftButton && LWEB->rect().contains(raton->position().toPoint())) {
            guarded(&TformMenuPrincipal::LWEBClick2);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// While a push button has the focus, Enter (either of them) presses it, and its access letter
// alone presses a button, as Alt with the letter does anywhere in the window. A focused button
// hands the keys it does not use up to here.
void TformMenuPrincipal::keyPressEvent(QKeyEvent* evento) {
    const auto modificadores = evento->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    auto* enfocado = qobject_cast<QPushButton*>(focusWidget());
    if (modificadores == Qt::NoModifier && enfocado && enfocado->parent() == this
        && (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)) {
        evento->accept();
        enfocado->click();
        return;
    }
    if (modificadores == Qt::NoModifier && enfocado) {
        for (const Boton& b : kBotones) {
            QPushButton* boton = this->*b.campo;
            if (QKeySequence::mnemonic(boton->text())[0].key() == Qt::Key(evento->key())) {
                evento->accept();
                boton->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(evento);
}

void TformMenuPrincipal::contextMenuEvent(QContextMenuEvent* evento) {
    if (evento->reason() == QContextMenuEvent::Keyboard) abrirMenuDesde(focusWidget());
    else PopupMenu1->popup(evento->globalPos());
    evento->accept();
}

void TformMenuPrincipal::abrirMenuDesde(QWidget* control) {
    // Beside the control that has the focus, as a right click on it would open it.
    if (!control || !isAncestorOf(control)) control = this;
    PopupMenu1->popup(control->mapToGlobal(QPoint(0, control->height())));
}

void TformMenuPrincipal::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    if (evento->type() == QEvent::PaletteChange) {
        // A desktop that turns to a dark theme, or back.
        colorearEtiquetas();
    } else if (evento->type() == QEvent::WindowStateChange) {
        // The layout has one size: a window manager that maximises or fills the screen with it
        // anyway (its hints forbid both) is answered with the normal state.
        const Qt::WindowStates estado = windowState();
        if (estado & (Qt::WindowMaximized | Qt::WindowFullScreen))
            setWindowState(estado & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    }
}

void TformMenuPrincipal::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // The native window exists now and is not yet mapped: the window manager reads the hints
    // as it maps it.
    avisarAlGestorDeVentanas(this, windowIconText());
}

void TformMenuPrincipal::FormCreate() {
    try {
        insertarElementosLista();
    } catch (...) {
        // The list fills once the file can be read (TArchivoTimer).
        TArchivo->start(kReintentoArchivoMs);
        throw;
    }
    fijarAlturaCliente(kAlturaCompacta);
}

void TformMenuPrincipal::THoraTimer() {
    LHora->setText(QString::fromStdString(horaATexto(ahoraFechaHora())));
    LHora->setAccessibleName(QStringLiteral("Hora: ") + LHora->text());
    LHora->resize(anchoDeTexto(LHora), LHora->height());
}

void TformMenuPrincipal::LWEBClick2() { QDesktopServices::openUrl(QUrl(LWEB->text())); }

void TformMenuPrincipal::BCerrarClick() { close(); }

void TformMenuPrincipal::BNuevoClick() {
    const std::string nombre = nombrePrograma();
    const Respuesta respuesta = sinBloquear([&] {
        return anadirPrograma(nombre, [this](const std::string& indicacion, const std::string& predeterminado) {
            return preguntarPrecio(indicacion, predeterminado);
        });
    });
    mostrar(respuesta);
    // The refreshed list leaves the box empty: the new program is chosen again, so that
    // "Iniciar" starts it next.
    if (respuesta.anadido) elegirPrograma(QString::fromStdString(nombre));
}

void TformMenuPrincipal::elegirPrograma(const QString& nombre) {
    // The entry spelled as typed, else the one the settings file finds for it (a deleted
    // program added again keeps its section's spelling).
    int fila = txtProgramas->findText(nombre, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (fila < 0) fila = txtProgramas->findText(nombre, Qt::MatchFixedString);
    if (fila >= 0) txtProgramas->setCurrentIndex(fila);
    else txtProgramas->setEditText(nombre);
}

void TformMenuPrincipal::BPrecioClick() {
    const std::string nombre = nombrePrograma();
    mostrar(sinBloquear([&] {
        return cambiarPrecio(nombre, [this](const std::string& indicacion, const std::string& predeterminado) {
            return preguntarPrecio(indicacion, predeterminado);
        });
    }));
}

void TformMenuPrincipal::BEliminarClick() {
    const std::string nombre = nombrePrograma();
    const Respuesta respuesta = sinBloquear([&] {
        return eliminarPrograma(nombre, [this](const std::string& pregunta) {
            // Asked from the operation's thread; the box opens on the window's.
            bool si = false;
            enHiloDeVentana([&] {
                si = dialogos_.pregunta(this, QString::fromStdString(pregunta),
                                        {QStringLiteral("Sí"), QStringLiteral("No")}, 1) == 0;
            });
            return si;
        }, [this](const std::string& pregunta) { return preguntarSuspension(pregunta); });
    });
    if (respuesta.minutosSumados) {  // its meter was stopped
        listaProgramas_->marcarUno({nombre, {}, {}}, false);
        ponerPista();
    }
    mostrar(respuesta);
}
