import Veltrane.Style

// The primary button look: an adaptive button that is prominent.
ZaveAdaptiveButton {
    prominent: true
}
