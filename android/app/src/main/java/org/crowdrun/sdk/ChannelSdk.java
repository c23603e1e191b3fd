package org.crowdrun.sdk;

/**
 * One sales channel's SDK as the game's bridge uses it. Each flavour of the app supplies one
 * (see ChannelSdkFactory in the flavour's source set). Requests come on the game's thread and
 * return at once; answers go to {@link Answers}, from any thread.
 */
public interface ChannelSdk {
    /** What the SDK reports back; {@link ChannelBridge} turns each into a message for the game. */
    interface Answers {
        void initFinished(boolean ok);

        void loginFinished(boolean ok);

        void rewardVideoFinished(boolean watchedToTheEnd);

        void resourceResult(String msg);

        void loggedOut();

        void accountSwitched();

        void gameArchive(String data);
    }

    void start(Answers answers);

    void login();

    // Requests that a channel without the matching ads or services may leave undone.
    default void showBanner(String msg) {}

    default void hideBanner() {}

    default void showSplash() {}

    default void showInterstitial() {}

    void showRewardVideo();

    default void exit() {}

    default void queryGameData(String url) {}

    default void openForum() {}

    boolean isVideoReady();

    boolean isInterstitialReady();

    boolean isBigNativeReady();

    boolean isNativeInterstitialReady();

    boolean supportsExit();

    default void showBigNative() {}

    default void hideBigNative() {}

    default void checkBigNative() {}

    default void openMoreGames() {}

    default void showNativeInterstitial() {}

    default void switchAccount() {}

    default void vibrate(int milliseconds) {}

    default void customEvent(String eventName) {}

    default void customEvents(String eventData) {}

    default void registerEvent(String eventName) {}

    void setGameArchive(String version, String data);

    void getGameArchive(String version);
}
