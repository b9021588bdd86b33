#pragma once

class MDGraphView;
class MDMapView;
class MDMarker;

// The chart settings the sales views share: the main graph, the four small filled graphs and the
// shaded world map, set once when a view's widgets are made.
class MDChartSetup
{
public:
    static void configureMainGraph(MDGraphView *graph);
    // A small graph: filled, without axes or grid, captioned; money values for revenue.
    static void configureSmallGraph(MDGraphView *graph, bool money);
    static void configureMap(MDMapView *map);
    // Black at 0.8 opacity, white text, callout, shadow.
    static void configureMarker(MDMarker *marker);

private:
    MDChartSetup() = delete;
};
