package org.crowdrun.player;

/**
 * The player class the native game looks for: it reads {@link #currentActivity} once, when its
 * SDK interface is made, and calls the activity's methods by name. Messages for the game go
 * through {@link #SendMessage}; the game queues them and runs them on its main thread between
 * frames, whatever thread they come from.
 */
public final class GamePlayer {
    /** The running activity; set before the game's first frame. */
    public static volatile Object currentActivity;

    private GamePlayer() {}

    /** Hands one text to the method {@code method} of the game's scene object {@code object}. */
    public static void SendMessage(String object, String method, String text) {
        nativeSendMessage(object, method, text);
    }

    // Registered by the native bridge when it starts.
    private static native void nativeSendMessage(String object, String method, String text);
}
