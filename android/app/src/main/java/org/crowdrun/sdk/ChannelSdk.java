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

    void showBanner(String msg);

    void hideBanner();

    void showSplash();

    void showInterstitial();

    void showRewardVideo();

    void exit();

    void queryGameData(String url);

    void openForum();

    boolean isVideoReady();

    boolean isInterstitialReady();

    boolean isBigNativeReady();

    boolean isNativeInterstitialReady();

    boolean supportsExit();

    void showBigNative();

    void hideBigNative();

    void checkBigNative();

    void openMoreGames();

    void showNativeInterstitial();

    void switchAccount();

    void vibrate(int milliseconds);

    void customEvent(String eventName);

    void customEvents(String eventData);

    void registerEvent(String eventName);

    void setGameArchive(String version, String data);

    void getGameArchive(String version);
}
