import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvalin

// Both plots of a finished test, each under its heading: rate over time with its legend,
// then latency over time. Shows nothing for a result kept without its series.
ColumnLayout {
    id: plots
    property speedSeriesView series
    visible: series.hasRate || series.hasLatency
    spacing: 6

    // The legend goes under the heading when both do not fit on one line.
    GridLayout {
        id: rateHead
        visible: plots.series.hasRate
        Layout.fillWidth: true
        columns: rateTitle.implicitWidth + legend.implicitWidth + 16 > width ? 1 : 2
        columnSpacing: 10
        rowSpacing: 2
        SmallText {
            id: rateTitle
            Layout.fillWidth: true
            text: qsTr("Rate over time")
            font.weight: Font.DemiBold
            color: NorvalinTheme.onSurface
        }
        RowLayout {
            id: legend
            spacing: 6
            Rectangle { width: 10; height: 10; radius: 5; color: NorvalinTheme.primary; Accessible.ignored: true }
            Label { text: qsTr("Download"); font.pixelSize: NorvalinTheme.fontPx(12); color: NorvalinTheme.muted }
            Item { implicitWidth: 4 }
            Rectangle { width: 10; height: 10; radius: 5; color: NorvalinTheme.secondary; Accessible.ignored: true }
            Label { text: qsTr("Upload"); font.pixelSize: NorvalinTheme.fontPx(12); color: NorvalinTheme.muted }
        }
    }
    SpeedPlot {
        objectName: "ratePlot"
        visible: plots.series.hasRate
        Layout.fillWidth: true
        Layout.preferredHeight: 130
        kind: SpeedPlot.Rate
        series: plots.series
        Accessible.role: Accessible.Graphic
        Accessible.name: accessibleText
    }
    SmallText {
        visible: plots.series.hasLatency
        Layout.fillWidth: true
        Layout.topMargin: 6
        wrapMode: Text.WordWrap
        text: qsTr("Latency over time (shaded: the idle range)")
        font.weight: Font.DemiBold
        color: NorvalinTheme.onSurface
    }
    SpeedPlot {
        objectName: "latencyPlot"
        visible: plots.series.hasLatency
        Layout.fillWidth: true
        Layout.preferredHeight: 130
        kind: SpeedPlot.Latency
        series: plots.series
        Accessible.role: Accessible.Graphic
        Accessible.name: accessibleText
    }
}
