package org.crowdrun.sdk;

import java.util.logging.Logger;

/**
 * A channel without an ad network: it starts and logs the player in at once, has no ads (every
 * flag is false, so the game shows its "no ad" toast), and keeps save data in the store it is
 * given. The flavours use it until their vendor's SDK is wired in (see the flavour's
 * ChannelSdkFactory), and the "None" channel keeps it.
 */
public class LocalChannelSdk implements ChannelSdk {
    /** Where save data lives (the app's shared preferences on a phone). */
    public interface ArchiveStore {
        void put(String version, String data);

        /** The stored data, or "" when there is none. */
        String get(String version);
    }

    private static final Logger LOG = Logger.getLogger("crowdrun.sdk");

    private final String channel;
    private final ArchiveStore archives;
    private volatile Answers answers;

    public LocalChannelSdk(String channel, ArchiveStore archives) {
        this.channel = channel;
        this.archives = archives;
    }

    public String channel() {
        return channel;
    }

    @Override
    public void start(Answers answers) {
        this.answers = answers;
        LOG.info(channel + ": local channel, no ad network");
        answers.initFinished(true);
    }

    @Override
    public void login() {
        if (answers != null) answers.loginFinished(true);
    }

    @Override
    public void showRewardVideo() {
        // Only asked for when getVideoFlag said yes, which it never does here.
        if (answers != null) answers.rewardVideoFinished(false);
    }

    @Override
    public void setGameArchive(String version, String data) {
        archives.put(version, data);
    }

    @Override
    public void getGameArchive(String version) {
        if (answers != null) answers.gameArchive(archives.get(version));
    }

    @Override
    public boolean isVideoReady() {
        return false;
    }

    @Override
    public boolean isInterstitialReady() {
        return false;
    }

    @Override
    public boolean isBigNativeReady() {
        return false;
    }

    @Override
    public boolean isNativeInterstitialReady() {
        return false;
    }

    @Override
    public boolean supportsExit() {
        return false;
    }

    @Override
    public void customEvent(String eventName) {
        LOG.fine("event " + eventName);
    }

    @Override
    public void customEvents(String eventData) {
        LOG.fine("events " + eventData);
    }

    @Override
    public void registerEvent(String eventName) {
        LOG.fine("register event " + eventName);
    }
}
