import Veltrane.Style

// The secondary button look: an adaptive button that is not prominent.
ZaveAdaptiveButton {
    prominent: false
}
