// Presented frames on the window: a widget hosted in the window's client
// area paints the newest frame; frames come from any thread and are taken
// over on the window's thread, the newest replacing one not yet shown. The
// sinks with a frame waiting are handed over in a list under a lock of our
// own, and the window's thread is only woken by an event without contents,
// so that nothing crosses threads inside Qt's event queue alone.
#include "Device.h"

#include "Platform/windows/HostedWidget.h"
#include "Platform/windows/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <vector>

namespace present
{
namespace
{

class FrameWidget final : public QWidget
{
public:
    FrameWidget(QWidget* parent, HWND window) : QWidget(parent), m_window(window)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        parent->installEventFilter(this);
        Follow();
    }

    // Covers the window's client area, as the window's size changes.
    void Follow()
    {
        RECT client{};
        if (GetClientRect(m_window, &client))
            setGeometry(0, 0, client.right - client.left, client.bottom - client.top);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            Follow();
        return false;
    }

    void Show(QImage frame)
    {
        m_frame = std::move(frame);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_frame.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(rect(), m_frame);
    }

private:
    HWND m_window;
    QImage m_frame;
};

} // namespace

class FrameSink
{
public:
    std::mutex lock;
    QImage pending;
    bool queued = false;
    QPointer<FrameWidget> widget;
};

namespace
{
// The sinks whose frame waits for the window's thread.
std::mutex waitingLock;
std::vector<std::weak_ptr<FrameSink>> waiting;

void ShowWaitingFrames()
{
    std::vector<std::weak_ptr<FrameSink>> taken;
    {
        std::lock_guard hold(waitingLock);
        taken.swap(waiting);
    }
    for (const std::weak_ptr<FrameSink>& weak : taken)
    {
        const std::shared_ptr<FrameSink> held = weak.lock();
        if (!held)
            continue;
        QImage frame;
        QPointer<FrameWidget> widget;
        {
            std::lock_guard lock(held->lock);
            held->queued = false;
            frame = std::move(held->pending);
            widget = held->widget;
        }
        if (widget)
            widget->Show(std::move(frame));
    }
}

// Lives on the window's thread; its event says "frames wait".
class FrameCourier final : public QObject
{
public:
    static QEvent::Type Type()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    bool event(QEvent* e) override
    {
        if (e->type() != Type())
            return QObject::event(e);
        ShowWaitingFrames();
        return true;
    }
};
std::atomic<FrameCourier*> courier{nullptr}; // made by the first sink with a widget, kept

} // namespace

std::shared_ptr<FrameSink> MakeFrameSink(HWND window)
{
    auto sink = std::make_shared<FrameSink>();
    if (!QCoreApplication::instance())
        return sink;
    QWidget* host = win::WidgetOfWindow(window);
    if (!host)
        return sink; // off the window's thread, or a window without a widget: frames are only kept
    if (!courier.load())
    {
        FrameCourier::Type();
        courier.store(new FrameCourier);
    }
    auto* widget = new FrameWidget(host, window);
    win::SetHostedWidget(window, widget);
    widget->show();
    sink->widget = widget;
    return sink;
}

void DeliverFrame(const std::shared_ptr<FrameSink>& sink, int width, int height, const FramePixels& argb)
{
    if (!sink || !argb || !QCoreApplication::instance())
        return;
    std::lock_guard lock(sink->lock);
    if (sink->widget.isNull())
        return;
    // The picture over the frame's own pixels (never changed), holding them
    // until Qt lets go of the picture.
    auto* held = new FramePixels(argb);
    QImage frame(reinterpret_cast<const uchar*>(argb->data()), width, height, static_cast<qsizetype>(width) * 4,
                 QImage::Format_RGB32, [](void* pixels) { delete static_cast<FramePixels*>(pixels); }, held);
    sink->pending = std::move(frame);
    if (sink->queued)
        return;
    sink->queued = true;
    {
        std::lock_guard hold(waitingLock);
        waiting.push_back(sink);
    }
    if (FrameCourier* to = courier.load())
        QCoreApplication::postEvent(to, new QEvent(FrameCourier::Type()));
}

} // namespace present
